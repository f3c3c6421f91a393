// SPDX-License-Identifier: MIT
// krt40-setip run in memory, for its tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fake_echo_probe.h"
#include "tests/support/fake_lookup_clock.h"
#include "tests/support/fake_neighbours.h"
#include "tests/support/fake_sockets.h"
#include "tools/setip/setip_cli.h"

namespace krt40::test {

// krt40-setip on the fake sockets layer with its terminal in memory; each send is acknowledged
// at once unless a test says otherwise.
class TSetIpCliFixture : public ::testing::Test {
protected:
    std::vector<std::string> Log;
    TFakeSockets Sockets{Log};
    TFakeEchoProbe Echo{Log};
    // Time stands still for the name lookups unless a test lets it move.
    TFakeLookupClock Clock;
    TFakeNeighbours Neighbours;
    std::istringstream In;
    std::ostringstream Out;
    std::ostringstream Err;
    TConsole Console{In, Out, Err, false, false};

    void SetUp() override { Sockets.ReplyToEachSend = Ack; }

    // One run with the given standard input; what it writes replaces what earlier runs wrote.
    int Run(const std::vector<std::string>& args, const std::string& input = "") {
        In.str(input);
        In.clear();
        Out.str("");
        Err.str("");
        return RunSetIpCli(args, Console, Sockets, Echo, Clock, Neighbours);
    }
};

}  // namespace krt40::test
