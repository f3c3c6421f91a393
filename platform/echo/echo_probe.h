// SPDX-License-Identifier: MIT
// ICMP echo and ARP as the question "does anyone hold this address?", put to many addresses at
// once, with what each answer proves.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ipv4_address.h"

namespace krt40 {

// How the question "does anything answer at this address?" was put to the operating system.
enum class TEchoMethod {
    // No way was open to this process; see TEchoProbeRun::Reason.
    None,
    // Linux: an unprivileged ICMP datagram socket, allowed by net.ipv4.ping_group_range.
    PingSocket,
    // Linux: a raw ICMP socket, which needs CAP_NET_RAW.
    RawSocket,
    // Windows: IcmpSendEcho2 from iphlpapi.
    IcmpApi,
};

// What probing one address found. Only evidence says anything: an answer of any kind is
// someone there, silence is no one there only where the probes are known to have left, and
// anything else is no answer to the question at all.
enum class TEchoFound {
    // Someone holds the address: it answered echo, or sent an ICMP error from the address
    // itself (port unreachable, prohibited), or on its own link answered ARP.
    EchoReply,
    ErrorFromAddress,
    ArpAnswer,
    // No one found. Through a router: the echo requests left and nothing came back. On the
    // address's own link: ARP asked for it as often as the schedule wants and nobody answered.
    NoEchoReply,
    NoArpAnswer,
    // Not probed: nothing was sent or nothing left (no route, a gateway that does not answer
    // ARP, no method open, the run stopped), or a router answered for the address with an ICMP
    // error. Reason says which.
    NotProbed,
    RouterError,
};

// The same, as the three answers a reader of the probe asks for.
enum class TEchoAnswer { Answered, NotAnswered, CannotProbe };
TEchoAnswer AnswerOf(TEchoFound found);

// An ICMP error that came back for an echo request: its type and code, and who sent it.
struct TIcmpError {
    std::uint8_t Type = 0;
    std::uint8_t Code = 0;
    TIPv4Address From;

    bool operator==(const TIcmpError&) const = default;
};

// The error as a few Czech words, e.g. "port nedosažitelný".
std::string IcmpErrorText(const TIcmpError& error);

// What one address gave. Tries counts the echo requests sent to it, ArpRequests the ARP
// requests the system made for it where it is on a link of ours; AnsweredAfter runs from the
// first echo request to the answer.
struct TEchoResult {
    TEchoFound Found = TEchoFound::NotProbed;
    int Tries = 0;
    std::chrono::milliseconds AnsweredAfter{0};
    // Why the address could not be probed, one Czech sentence; empty otherwise.
    std::string Reason;
    // The ICMP error behind ErrorFromAddress and RouterError.
    std::optional<TIcmpError> Error;
    int ArpRequests = 0;

    TEchoAnswer Answer() const { return AnswerOf(Found); }
};

// Each address gets up to Tries echo requests, evenly spread over Timeout, and is done at its
// first answer or once Timeout has passed since its turn began. An address on a link of ours
// is asked for by ARP as well, which the system does on its own, a request at a time (Linux:
// every retrans_time, three to a resolution); where ArpTries is given, such an address is not
// done before that many ARP requests have gone unanswered, and not probed when ArpTimeout
// passes first.
// When StopRequested (not owned) is given and gives true between waits, the run ends early: every
// address without a result yet is NotProbed with EchoStoppedReason.
struct TEchoSchedule {
    int Tries = 3;
    std::chrono::milliseconds Timeout{1000};
    const std::function<bool()>* StopRequested = nullptr;
    int ArpTries = 0;
    std::chrono::milliseconds ArpTimeout{0};
};

inline constexpr std::string_view EchoStoppedReason = "Odezva adresy se neověřila: přerušeno.";

// Whether the schedule's run is to end early.
inline bool EchoStopRequested(const TEchoSchedule& schedule) {
    return schedule.StopRequested != nullptr && (*schedule.StopRequested)();
}

inline constexpr TEchoSchedule DefaultEchoSchedule{};

// How many addresses are probed at once at most; the others wait for a free place, so that a
// long list neither floods the network nor waits for one address after another.
inline constexpr int EchoProbesAtOnce = 256;

// A run over many addresses: the method used, why none could be used (one Czech sentence that
// says what to do), and one result per address in the order given.
struct TEchoProbeRun {
    TEchoMethod Method = TEchoMethod::None;
    std::string Reason;
    std::vector<TEchoResult> Results;
};

// ICMP echo, as the operating system offers it; tests stand in for it with their own answers.
// Safe to call from several threads at once.
class TEchoProbe {
public:
    virtual ~TEchoProbe() = default;

    // Probes all the addresses side by side. When no method is open to the process, every
    // result is NotProbed with the run's reason and nothing is sent.
    virtual TEchoProbeRun ProbeEchoes(std::span<const TIPv4Address> addresses,
                                      const TEchoSchedule& schedule) = 0;
};

// The operating system's ICMP echo.
TEchoProbe& SystemEchoProbe();

// The run where no method is open to the process: every address NotProbed for the reason.
TEchoProbeRun ClosedEchoRun(const std::string& reason, std::size_t addresses);

// One address, through the probe's many-address run.
TEchoResult ProbeEcho(TIPv4Address address, int tries, std::chrono::milliseconds timeout,
                      TEchoProbe& probe = SystemEchoProbe());

}  // namespace krt40
