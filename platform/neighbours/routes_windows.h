// SPDX-License-Identifier: MIT
// The IP helper's view of where an address is and what ARP knows of it, for the echo probe and
// the neighbour table on Windows.
#pragma once

#include <optional>
#include <vector>

#include "platform/neighbours/neighbours.h"

namespace krt40 {

struct TWindowsRoute {
    enum class TKind { Local, OnLink, Gateway, Unknown };
    TKind Kind = TKind::Unknown;
    // Unspecified unless Kind is Gateway.
    TIPv4Address Gateway;
};

// The routes from this machine, asked one address at a time; the adapters' own addresses are
// read once, when made, as a run asks about thousands of addresses.
class TWindowsRoutes {
public:
    TWindowsRoutes();

    // 127.0.0.0/8 and the adapters' own addresses are Local; otherwise the best route's type
    // tells a link of ours from a gateway. Unknown where the route cannot be read (Wine has no
    // best route).
    TWindowsRoute RouteTo(TIPv4Address address) const;

private:
    bool Own(TIPv4Address address) const;

    std::vector<TIPv4Address> OwnAddresses;
};

// The IPv4 neighbour table; nothing when it cannot be read.
std::optional<TNeighbourStates> WindowsNeighbourStates();

}  // namespace krt40
