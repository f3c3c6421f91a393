// SPDX-License-Identifier: MIT
// The findings of the in-memory echo, made as the system's backends make them.
#include "tests/support/fake_echo_probe.h"

#include <algorithm>

#include "protocol/ipv4_address.h"

namespace krt40::test {

// Answers echo probes from a test's script: for each address it picks the finding listed for the
// current run and builds a result to fit, in the order the addresses came. The lock is held for
// the whole call, so runs made side by side each take their own turn. A closed probe returns
// before the run count moves, so it uses up no listed finding.
TEchoProbeRun TFakeEchoProbe::ProbeEchoes(std::span<const TIPv4Address> addresses,
                                          const TEchoSchedule& schedule) {
    const std::lock_guard guard(Lock);
    if (ClosedReason) {
        Log.push_back("echo closed");
        return ClosedEchoRun(*ClosedReason, addresses.size());
    }
    std::string entry =
        "echo " + std::to_string(schedule.Tries) + '/' + std::to_string(schedule.Timeout.count());
    if (schedule.ArpTries > 0) {
        entry += "+arp" + std::to_string(schedule.ArpTries);
    }
    TEchoProbeRun run{TEchoMethod::PingSocket, {}, {}};
    for (const TIPv4Address address : addresses) {
        const std::string dotted = FormatIPAddress(address);
        entry += ' ' + dotted;
        const auto listed = Answers.find(dotted);
        TEchoFound found = TEchoFound::NoEchoReply;
        if (listed != Answers.end() && !listed->second.empty()) {
            // With two findings listed, run 0 takes the first and runs 1, 2 and later take the
            // second. The check for an empty list above keeps size() - 1 from wrapping.
            const auto turn =
                std::min<std::size_t>(static_cast<std::size_t>(Runs), listed->second.size() - 1);
            found = listed->second[turn];
        }
        TEchoResult result{found, schedule.Tries, {}, {}, {}, 0};
        // The stop is looked for at each address and outranks the listed finding, so addresses
        // handled before it keep their results.
        if (EchoStopRequested(schedule)) {
            result = {TEchoFound::NotProbed, 0, {}, std::string(EchoStoppedReason), {}, 0};
        } else if (found == TEchoFound::EchoReply) {
            result.Tries = 1;
            result.AnsweredAfter = std::chrono::milliseconds(2);
        } else if (found == TEchoFound::ErrorFromAddress) {
            result.Tries = 1;
            result.Error = TIcmpError{ErrorType, ErrorCode, address};
        } else if (found == TEchoFound::ArpAnswer || found == TEchoFound::NoArpAnswer) {
            // An ARP finding implies at least one request: ArpTries of 0 is reported as 1, and 3
            // as 3.
            result.ArpRequests = std::max(schedule.ArpTries, 1);
        } else if (found == TEchoFound::RouterError) {
            // The parsed address is used directly, so Router must hold a valid dotted address.
            result.Error = TIcmpError{ErrorType, ErrorCode, *ParseDottedForm(Router)};
            result.Reason = "Odezvu adresy nelze zjistit: směrovač " + Router +
                            " odpověděl chybou ICMP (" + IcmpErrorText(*result.Error) + ").";
        } else if (found == TEchoFound::NotProbed) {
            result = {found, 0, {}, CannotProbeReason, {}, 0};
        }
        run.Results.push_back(std::move(result));
    }
    // Counted after the loop, so that all addresses of one run take the same turn.
    ++Runs;
    Log.push_back(entry);
    return run;
}

}  // namespace krt40::test
