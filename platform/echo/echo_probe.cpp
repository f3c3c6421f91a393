// SPDX-License-Identifier: MIT
// What every echo backend shares: the closed run, one address at a time, and the words for
// what came back.
#include "platform/echo/echo_probe.h"

#include <utility>

namespace krt40 {

// Reduces findings to three answers, puts ICMP errors into words and shapes the results of runs
// that could send nothing or had a single address. None of it keeps state or touches a socket;
// sending is left to the TEchoProbe passed in. A router's error falls to CannotProbe together with
// NotProbed, since it does not come from the address itself.
TEchoAnswer AnswerOf(TEchoFound found) {
    switch (found) {
        case TEchoFound::EchoReply:
        case TEchoFound::ErrorFromAddress:
        case TEchoFound::ArpAnswer:
            return TEchoAnswer::Answered;
        case TEchoFound::NoEchoReply:
        case TEchoFound::NoArpAnswer:
            return TEchoAnswer::NotAnswered;
        case TEchoFound::NotProbed:
        case TEchoFound::RouterError:
            break;
    }
    return TEchoAnswer::CannotProbe;
}

std::string IcmpErrorText(const TIcmpError& error) {
    constexpr std::uint8_t Unreachable = 3;
    constexpr std::uint8_t TimeExceeded = 11;
    constexpr std::uint8_t ParameterProblem = 12;
    // A code has meaning only within its type, so codes are looked up for Unreachable alone. One
    // not listed leaves the switch for the numeric text: type 3, code 5 gives "typ 3, kód 5".
    if (error.Type == Unreachable) {
        switch (error.Code) {
            case 0:
            case 6:
            case 11:
                return "síť nedosažitelná";
            case 1:
            case 7:
            case 12:
                return "počítač nedosažitelný";
            case 2:
                return "protokol nedosažitelný";
            case 3:
                return "port nedosažitelný";
            case 4:
                return "nutná fragmentace";
            case 9:
                return "síť zakázaná správcem";
            case 10:
                return "počítač zakázaný správcem";
            case 13:
                return "komunikace zakázaná správcem";
            default:
                break;
        }
    } else if (error.Type == TimeExceeded) {
        return "vypršela doba života paketu";
    } else if (error.Type == ParameterProblem) {
        return "chybná hlavička";
    }
    return "typ " + std::to_string(error.Type) + ", kód " + std::to_string(error.Code);
}

// The reason is stored in the run and again in each result, so a single result explains itself;
// with no addresses, only the run carries it.
TEchoProbeRun ClosedEchoRun(const std::string& reason, std::size_t addresses) {
    return {TEchoMethod::None, reason,
            std::vector<TEchoResult>(addresses, {TEchoFound::NotProbed, 0, {}, reason, {}, 0})};
}

TEchoResult ProbeEcho(TIPv4Address address, int tries, std::chrono::milliseconds timeout,
                      TEchoProbe& probe) {
    const TIPv4Address addresses[] = {address};
    // The schedule's other fields keep their defaults: no stop callback and no wanted count of ARP
    // requests.
    TEchoProbeRun run = probe.ProbeEchoes(addresses, {tries, timeout});
    // Calling front() on an empty vector is undefined, so a run without results becomes NotProbed
    // with the run's reason.
    if (run.Results.empty()) {
        return {TEchoFound::NotProbed, 0, {}, run.Reason, {}, 0};
    }
    return std::move(run.Results.front());
}

}  // namespace krt40
