// SPDX-License-Identifier: MIT
#include "tests/support/fake_echo_probe.h"

#include <algorithm>

#include "protocol/ipaddress.h"

namespace krt40::test {

TEchoProbeRun TFakeEchoProbe::ProbeEchoes(std::span<const std::uint32_t> addresses,
                                          const TEchoSchedule& schedule) {
    const std::lock_guard guard(Lock);
    if (ClosedReason) {
        Log.push_back("echo closed");
        return ClosedEchoRun(*ClosedReason, addresses.size());
    }
    std::string entry =
        "echo " + std::to_string(schedule.Tries) + '/' + std::to_string(schedule.Timeout.count());
    TEchoProbeRun run{TEchoMethod::PingSocket, {}, {}};
    for (const std::uint32_t address : addresses) {
        const std::string dotted = FormatIPAddress(address);
        entry += ' ' + dotted;
        const auto listed = Answers.find(dotted);
        TEchoAnswer answer = TEchoAnswer::NotAnswered;
        if (listed != Answers.end() && !listed->second.empty()) {
            const auto turn =
                std::min<std::size_t>(static_cast<std::size_t>(Runs), listed->second.size() - 1);
            answer = listed->second[turn];
        }
        if (EchoStopRequested(schedule)) {
            run.Results.push_back(
                {TEchoAnswer::CannotProbe, 0, {}, std::string(EchoStoppedReason)});
            continue;
        }
        switch (answer) {
            case TEchoAnswer::Answered:
                run.Results.push_back({answer, 1, std::chrono::milliseconds(2), {}});
                break;
            case TEchoAnswer::NotAnswered:
                run.Results.push_back({answer, schedule.Tries, {}, {}});
                break;
            case TEchoAnswer::CannotProbe:
                run.Results.push_back({answer, 0, {}, CannotProbeReason});
                break;
        }
    }
    ++Runs;
    Log.push_back(entry);
    return run;
}

}  // namespace krt40::test
