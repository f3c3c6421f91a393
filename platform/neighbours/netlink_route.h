// SPDX-License-Identifier: MIT
// Linux's routing and neighbour tables as rtnetlink gives them to any process, no rights needed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/descriptor.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// How a packet to one address leaves this machine.
struct TNetlinkRoute {
    enum class TKind { Local, OnLink, Gateway, Other };
    TKind Kind = TKind::Other;
    int Interface = 0;
    // Unspecified unless Kind is Gateway.
    TIPv4Address Gateway;
    // The link resolves its neighbours with ARP (it has no IFF_NOARP).
    bool Arp = false;
};

// One entry of the IPv4 neighbour table. State holds the NUD_* bits; Probes counts the
// solicitations of the current resolution as the kernel does, starting from the link's
// ucast_solicit (from 0 for the unicast ones of NUD_PROBE); Confirmed is how long ago the
// neighbour last answered.
struct TNetlinkNeighbour {
    TIPv4Address Address;
    int Interface = 0;
    std::uint16_t State = 0;
    std::uint32_t Probes = 0;
    std::chrono::milliseconds Confirmed{0};
};

// One rtnetlink socket, asked one question at a time.
class TNetlinkRoutes {
public:
    TNetlinkRoutes();

    explicit operator bool() const { return static_cast<bool>(Socket); }

    // The route the kernel takes to address; nothing where it has none or cannot be asked.
    std::optional<TNetlinkRoute> RouteTo(TIPv4Address address);

    // The whole IPv4 neighbour table; nothing when it cannot be read.
    std::optional<std::vector<TNetlinkNeighbour>> Neighbours();

    // The link's ucast_solicit, where a resolution's count of solicitations starts; the kernel's
    // default when it cannot be read.
    static std::uint32_t UnicastSolicitations(int interface);

private:
    // Sends one request and gives every message of its answer, or nothing on failure.
    std::optional<std::vector<std::string>> Ask(const std::string& request);
    std::optional<bool> LinkResolvesWithArp(int interface);

    TDescriptor Socket;
    std::uint32_t Sequence = 0;
};

// NUD_* states where datagrams leave for the neighbour without asking first: it answered (maybe
// long ago), or needs no asking.
bool NeighbourAlive(std::uint16_t state);
// The neighbour answered ARP within the last `within`, or is there without ARP at all.
bool NeighbourAnswered(const TNetlinkNeighbour& neighbour, std::chrono::milliseconds within);
// Unicast solicitations of a neighbour known before: NUD_PROBE.
bool NeighbourProbing(std::uint16_t state);
// Resolution under way: NUD_INCOMPLETE.
bool NeighbourResolving(std::uint16_t state);
// Resolution given up: NUD_FAILED.
bool NeighbourFailed(std::uint16_t state);

}  // namespace krt40
