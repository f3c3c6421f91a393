// SPDX-License-Identifier: MIT
// What this machine knows of the hosts on its own links: whether an address is reached through
// ARP, and how far ARP got with it.
#pragma once

#include <map>
#include <optional>

#include "protocol/ipv4_address.h"

namespace krt40 {

// A neighbour entry: ARP got an answer (or needs none), is asking, or gave up.
enum class TNeighbourState { Alive, Resolving, Failed };

using TNeighbourStates = std::map<TIPv4Address, TNeighbourState>;

// The system's neighbour table; tests stand in for it.
class TNeighbourTable {
public:
    virtual ~TNeighbourTable() = default;

    // Every IPv4 entry by address (an address on several links: the most alive of its entries);
    // nothing when the table cannot be read.
    virtual std::optional<TNeighbourStates> States() = 0;

    // Whether a datagram to address goes over ARP to the address itself: it is on a link of ours
    // that finds its hosts by ARP, not behind a gateway, not this machine's own.
    virtual bool ReachedByArp(TIPv4Address address) = 0;
};

TNeighbourTable& SystemNeighbours();

}  // namespace krt40
