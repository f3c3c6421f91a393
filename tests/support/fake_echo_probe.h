// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/echo/echo_probe.h"

namespace krt40::test {

// ICMP echo in memory. Each address answers as a test says, run by run: the first answer listed
// for the first run, the second for the second, the last for every later one; an address not
// listed stays silent. Every run is written to Log as "echo TRIES/TIMEOUT ADDRESS...", so that
// a test sees it among the sockets layer's calls.
class TFakeEchoProbe final : public TEchoProbe {
public:
    explicit TFakeEchoProbe(std::vector<std::string>& log) : Log(log) {}

    // When set, no method is open: every run is closed with this reason and nothing is asked.
    std::optional<std::string> ClosedReason;
    // By dotted address.
    std::map<std::string, std::vector<TEchoAnswer>> Answers;
    // Given with every answer CannotProbe.
    std::string CannotProbeReason =
        "Odezvu adresy nelze zjistit: do sítě adresy nevede žádná cesta.";
    // The runs so far, which pick each address's answer; a test that starts over sets it to 0.
    int Runs = 0;

    TEchoProbeRun ProbeEchoes(std::span<const std::uint32_t> addresses,
                              const TEchoSchedule& schedule) override;

private:
    std::vector<std::string>& Log;
    std::mutex Lock;
};

}  // namespace krt40::test
