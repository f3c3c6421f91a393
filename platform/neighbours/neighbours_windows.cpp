// SPDX-License-Identifier: MIT
// Windows' neighbour table through the IP helper.
#include "platform/neighbours/neighbours.h"
#include "platform/neighbours/routes_windows.h"

namespace krt40 {
namespace {

// Passes on the neighbour table as WindowsNeighbourStates gives it, and takes an address as
// reached by ARP only when its route is of kind OnLink. SystemNeighbours builds one object on its
// first call and returns that same one afterwards.
class TWindowsNeighbours final : public TNeighbourTable {
public:
    std::optional<TNeighbourStates> States() override { return WindowsNeighbourStates(); }

    std::vector<bool> ReachedByArp(std::span<const TIPv4Address> addresses) override {
        const TWindowsRoutes routes;
        std::vector<bool> reached(addresses.size(), false);
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            reached[i] = routes.RouteTo(addresses[i]).Kind == TWindowsRoute::TKind::OnLink;
        }
        return reached;
    }
};

}  // namespace

TNeighbourTable& SystemNeighbours() {
    static TWindowsNeighbours neighbours;
    return neighbours;
}

}  // namespace krt40
