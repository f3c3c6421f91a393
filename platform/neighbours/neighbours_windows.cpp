// SPDX-License-Identifier: MIT
// Windows' neighbour table through the IP helper.
#include "platform/neighbours/neighbours.h"
#include "platform/neighbours/routes_windows.h"

namespace krt40 {
namespace {

class TWindowsNeighbours final : public TNeighbourTable {
public:
    std::optional<TNeighbourStates> States() override { return WindowsNeighbourStates(); }

    bool ReachedByArp(TIPv4Address address) override {
        return WindowsRouteTo(address).Kind == TWindowsRoute::TKind::OnLink;
    }
};

}  // namespace

TNeighbourTable& SystemNeighbours() {
    static TWindowsNeighbours neighbours;
    return neighbours;
}

}  // namespace krt40
