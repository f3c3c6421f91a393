// SPDX-License-Identifier: MIT
// ICMP echo in memory, each address finding what a test says, for the tests of --check.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/echo/echo_probe.h"

namespace krt40::test {

// Each address finds as a test says, run by run: the first finding listed for the first run, the
// second for the second, the last for every later one; an address not listed finds no echo
// reply. Every run is written to Log as "echo TRIES/TIMEOUT ADDRESS...", with "+arpN" after the
// time-out where the schedule wants N ARP requests, so that a test sees it among the sockets
// layer's calls.
class TFakeEchoProbe final : public TEchoProbe {
public:
    explicit TFakeEchoProbe(std::vector<std::string>& log) : Log(log) {}

    // When set, no method is open: every run is closed with this reason and nothing is asked.
    std::optional<std::string> ClosedReason;
    // By dotted address.
    std::map<std::string, std::vector<TEchoFound>> Answers;
    // Given with every finding NotProbed.
    std::string CannotProbeReason =
        "Odezvu adresy nelze zjistit: do sítě adresy nevede žádná cesta.";
    // The ICMP error of ErrorFromAddress (from the address itself) and of RouterError (from
    // Router).
    std::uint8_t ErrorType = 3;
    std::uint8_t ErrorCode = 3;
    std::string Router = "10.1.0.1";
    // The runs so far, which pick each address's finding; a test that starts over sets it to 0.
    int Runs = 0;

    TEchoProbeRun ProbeEchoes(std::span<const TIPv4Address> addresses,
                              const TEchoSchedule& schedule) override;

private:
    std::vector<std::string>& Log;
    std::mutex Lock;
};

}  // namespace krt40::test
