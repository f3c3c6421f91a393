// SPDX-License-Identifier: MIT
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/echo_probe.h"
#include "platform/sockets.h"

namespace krt40 {

// The terminal the command line talks to.
struct TConsole {
    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;
    // A person typing an answer ends the question's line; anything else needs it ended for them.
    bool InIsTerminal = false;
    // Progress of the sends is shown only to a person.
    bool ErrIsTerminal = false;
};

// Exit codes, for scripts.
enum TSetIpExit : int {
    ExitAcknowledged = 0,
    ExitNoAcknowledgement = 1,
    ExitUsageOrAddress = 2,
    ExitRefused = 3,
    ExitSocketsLayer = 4,
    // The result could not be written: standard output or the report. Before any other code,
    // since a script would otherwise trust a record that is not there.
    ExitOutputFailed = 5,
    // With --check: no acknowledgement, yet the new address, free before, answers now (with a
    // plan: every line acknowledged or so).
    ExitProbablyChanged = 6,
};

// Runs krt40-setip with its arguments (without the program name); gives the exit code. Standard
// output is flushed and checked once at the end.
int RunSetIpCli(const std::vector<std::string>& args, TConsole& console,
                TSocketsLayer& sockets = SystemSockets(), TEchoProbe& echo = SystemEchoProbe());

}  // namespace krt40
