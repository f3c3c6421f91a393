// SPDX-License-Identifier: MIT
#include "platform/echo_probe.h"

#include <utility>

namespace krt40 {

// Asks for one address as a list of one; the front result exists because ProbeEchoes gives one
// result per address.
TEchoResult ProbeEcho(std::uint32_t address, int tries, std::chrono::milliseconds timeout,
                      TEchoProbe& probe) {
    const std::uint32_t addresses[] = {address};
    TEchoProbeRun run = probe.ProbeEchoes(addresses, {tries, timeout});
    return std::move(run.Results.front());
}

}  // namespace krt40
