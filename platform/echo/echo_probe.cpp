// SPDX-License-Identifier: MIT
#include "platform/echo/echo_probe.h"

#include <utility>

namespace krt40 {

TEchoProbeRun ClosedEchoRun(const std::string& reason, std::size_t addresses) {
    return {TEchoMethod::None, reason,
            std::vector<TEchoResult>(addresses, {TEchoAnswer::CannotProbe, 0, {}, reason})};
}

TEchoResult ProbeEcho(std::uint32_t address, int tries, std::chrono::milliseconds timeout,
                      TEchoProbe& probe) {
    const std::uint32_t addresses[] = {address};
    TEchoProbeRun run = probe.ProbeEchoes(addresses, {tries, timeout});
    if (run.Results.empty()) {
        return {TEchoAnswer::CannotProbe, 0, {}, run.Reason};
    }
    return std::move(run.Results.front());
}

}  // namespace krt40
