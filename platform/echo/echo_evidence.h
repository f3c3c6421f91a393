// SPDX-License-Identifier: MIT
// What probing one address saw, as a system's backend gathers it, and the one finding it adds
// up to: the same reading on every system.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/echo/echo_probe.h"

namespace krt40 {

// How a request to the address leaves this machine, which tells what silence can mean.
enum class TEchoPath {
    // The route could not be read: silence tells nothing.
    Unknown,
    // One of this machine's own addresses.
    Local,
    // On a link of ours that finds its hosts by ARP: nothing leaves for the address before it
    // answers ARP, so ARP is the probe.
    OnLink,
    // On a link of ours without ARP (point to point): what is sent leaves.
    Direct,
    // Through a gateway: what is sent leaves once the gateway has answered ARP.
    Gateway,
};

struct TEchoSeen {
    TEchoPath Path = TEchoPath::Unknown;
    TIPv4Address Gateway;
    // Echo requests the system took, and why it refused the last one it did not (a few Czech
    // words, empty when it refused none).
    int Tries = 0;
    std::string Refused;
    bool Replied = false;
    std::chrono::milliseconds AnsweredAfter{0};
    // An ICMP error from the address itself, and one from anyone else (a router).
    std::optional<TIcmpError> FromAddress;
    std::optional<TIcmpError> FromRouter;
    // On-link: whether the address answered ARP, how many requests the system made, and
    // whether ARP could be asked at all.
    bool ArpAnswered = false;
    int ArpRequests = 0;
    bool ArpUnavailable = false;
    // On-link: the system still knew the address's host from before and sent the echo requests
    // to it without asking ARP again, so that a host dropping echo would go unseen.
    bool NeighbourKnown = false;
    // Through a gateway: whether the gateway had answered ARP by the end, and whether a router
    // behind it answered for another address of the run with an ICMP error.
    bool GatewayAnswered = false;
    bool ErrorsBehindGateway = false;
    bool Stopped = false;
};

// Routers limit how many ICMP errors they send, so one that answered for some addresses with
// errors may have held back its errors for the others: each address silent behind the same
// gateway is marked, and its silence then tells nothing.
void MarkSilenceBehindErrors(std::span<TEchoSeen> seen);

// An answer of any kind first, then what makes the address not probed, and only then silence
// where the path says the probes left; an on-link address is free only after arpTries ARP
// requests went unanswered.
TEchoResult JudgeEchoSeen(const TEchoSeen& seen, int arpTries);

// What a whole probe found: the silence behind routers' errors marked, then each address judged,
// in the order given.
std::vector<TEchoResult> JudgeProbe(std::vector<TEchoSeen> seen, int arpTries);

}  // namespace krt40
