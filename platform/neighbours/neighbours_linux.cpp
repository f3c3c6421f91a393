// SPDX-License-Identifier: MIT
// Linux's neighbour table through rtnetlink, which any process may read.
#include "platform/neighbours/neighbours.h"
#include "platform/neighbours/netlink_route.h"

namespace krt40 {
namespace {

// Turns the kernel's neighbour entries into one state for each address, and a route into a yes or
// no on ARP. Each question opens a TNetlinkRoutes of its own, so no socket or answer is kept
// between calls, and SystemNeighbours hands out one shared object.
TNeighbourState StateOf(std::uint16_t state) {
    if (NeighbourAlive(state)) {
        return TNeighbourState::Alive;
    }
    return NeighbourResolving(state) ? TNeighbourState::Resolving : TNeighbourState::Failed;
}

class TLinuxNeighbours final : public TNeighbourTable {
public:
    std::optional<TNeighbourStates> States() override {
        TNetlinkRoutes routes;
        const auto entries = routes.Neighbours();
        if (!entries) {
            return std::nullopt;
        }
        TNeighbourStates states;
        for (const TNetlinkNeighbour& entry : *entries) {
            // An entry in none of the three states is left out, since StateOf would call it
            // Failed.
            if (!NeighbourAlive(entry.State) && !NeighbourResolving(entry.State) &&
                !NeighbourFailed(entry.State)) {
                continue;
            }
            const TNeighbourState state = StateOf(entry.State);
            const auto [place, added] = states.try_emplace(entry.Address, state);
            // Relies on the order of TNeighbourState, where a smaller value is more alive: Failed
            // on one link, then Alive on another, ends as Alive.
            if (!added && state < place->second) {
                place->second = state;
            }
        }
        return states;
    }

    bool ReachedByArp(TIPv4Address address) override {
        TNetlinkRoutes routes;
        const auto route = routes.RouteTo(address);
        return route && route->Kind == TNetlinkRoute::TKind::OnLink && route->Arp;
    }
};

}  // namespace

TNeighbourTable& SystemNeighbours() {
    static TLinuxNeighbours neighbours;
    return neighbours;
}

}  // namespace krt40
