// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

enum class TEchoAnswer { Answered, NotAnswered, CannotProbe };

// What one address gave. Tries counts the echo requests sent to it; AnsweredAfter runs from
// the first of them to the answer.
struct TEchoResult {
    TEchoAnswer Answer = TEchoAnswer::CannotProbe;
    int Tries = 0;
    std::chrono::milliseconds AnsweredAfter{0};
    // Why the address could not be probed, one Czech sentence; empty otherwise.
    std::string Reason;
};

// Each address gets up to Tries echo requests, evenly spread over Timeout, and is done at its
// first answer or once Timeout has passed since its turn began.
// When StopRequested (not owned) is given and gives true between waits, the run ends early: every
// address without a result yet is CannotProbe with EchoStoppedReason.
struct TEchoSchedule {
    int Tries = 3;
    std::chrono::milliseconds Timeout{1000};
    const std::function<bool()>* StopRequested = nullptr;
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
// Addresses hold the four bytes in wire order, as TSocketAddress::Address does. Safe to call
// from several threads at once.
class TEchoProbe {
public:
    virtual ~TEchoProbe() = default;

    // Probes all the addresses side by side. When no method is open to the process, every
    // result is CannotProbe with the run's reason and nothing is sent.
    virtual TEchoProbeRun ProbeEchoes(std::span<const std::uint32_t> addresses,
                                      const TEchoSchedule& schedule) = 0;
};

// The operating system's ICMP echo.
TEchoProbe& SystemEchoProbe();

// The run where no method is open to the process: every address CannotProbe for the reason.
TEchoProbeRun ClosedEchoRun(const std::string& reason, std::size_t addresses);

// One address, through the probe's many-address run.
TEchoResult ProbeEcho(std::uint32_t address, int tries, std::chrono::milliseconds timeout,
                      TEchoProbe& probe = SystemEchoProbe());

}  // namespace krt40
