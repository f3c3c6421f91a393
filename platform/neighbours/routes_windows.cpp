// SPDX-License-Identifier: MIT
// Routes and neighbours through the IP helper, whose headers need Winsock 2's before them.
// clang-format off
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <algorithm>
#include <memory>

#include "platform/neighbours/routes_windows.h"
#include "platform/sockets/local_networks_windows.h"
#include "platform/sockets/socket_address_conversion.h"

namespace krt40 {
namespace {

// Tells through the IP helper how an address is reached and what ARP knows of the neighbours.
// RouteTo looks first among the addresses the constructor gathered and asks Windows for a best
// route only for the others. WindowsNeighbourStates walks the neighbour table separately, passes
// row states through StateOf, skips those it cannot map, and keeps one state per address.
std::optional<TNeighbourState> StateOf(NL_NEIGHBOR_STATE state) {
    switch (state) {
        case NlnsIncomplete:
            return TNeighbourState::Resolving;
        case NlnsUnreachable:
            return TNeighbourState::Failed;
        case NlnsProbe:
        case NlnsDelay:
        case NlnsStale:
        case NlnsReachable:
        case NlnsPermanent:
            return TNeighbourState::Alive;
        default:
            return std::nullopt;
    }
}

// Frees what GetIpNetTable2 gave.
struct TFreeMibTable {
    void operator()(MIB_IPNET_TABLE2* table) const { ::FreeMibTable(table); }
};

}  // namespace

TWindowsRoutes::TWindowsRoutes() {
    // If the adapters cannot be read, the list stays empty and only 127.x.x.x counts as our own.
    if (const std::optional<std::vector<TLocalNetwork>> networks = AdapterNetworks()) {
        for (const TLocalNetwork& network : *networks) {
            OwnAddresses.push_back(network.Address);
        }
    }
}

bool TWindowsRoutes::Own(TIPv4Address address) const {
    return address.Bytes()[0] == 127 ||
           std::find(OwnAddresses.begin(), OwnAddresses.end(), address) != OwnAddresses.end();
}

TWindowsRoute TWindowsRoutes::RouteTo(TIPv4Address address) const {
    if (Own(address)) {
        return {TWindowsRoute::TKind::Local, {}};
    }
    MIB_IPFORWARDROW row{};
    if (::GetBestRoute(address.WireOrder(), 0, &row) != NO_ERROR) {
        return {};
    }
    const TIPv4Address nextHop = TIPv4Address::FromWireOrder(row.dwForwardNextHop);
    if (row.dwForwardType == MIB_IPROUTE_TYPE_INDIRECT && nextHop != address) {
        return {TWindowsRoute::TKind::Gateway, nextHop};
    }
    return {TWindowsRoute::TKind::OnLink, {}};
}

std::optional<TNeighbourStates> WindowsNeighbourStates() {
    MIB_IPNET_TABLE2* table = nullptr;
    if (::GetIpNetTable2(AF_INET, &table) != NO_ERROR || table == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<MIB_IPNET_TABLE2, TFreeMibTable> held(table);
    TNeighbourStates states;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        const std::optional<TNeighbourState> state = StateOf(row.State);
        if (row.Address.si_family != AF_INET || !state) {
            continue;
        }
        const auto [place, added] =
            states.try_emplace(FromSockaddr(row.Address.Ipv4).Address, *state);
        // An address may have rows on several interfaces. The state that compares lower wins
        // whatever the row order, so the order of TNeighbourState's enumerators matters here.
        if (!added && *state < place->second) {
            place->second = *state;
        }
    }
    return states;
}

}  // namespace krt40
