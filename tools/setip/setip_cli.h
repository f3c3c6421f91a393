// SPDX-License-Identifier: MIT
// krt40-setip's command line, from its arguments to its exit code.
#pragma once

#include <string>
#include <vector>

#include "plan/plan_names.h"
#include "plan/setip_outcomes.h"
#include "platform/echo/echo_probe.h"
#include "platform/neighbours/neighbours.h"
#include "platform/sockets/sockets.h"
#include "tools/setip/terminal.h"

namespace krt40 {

// Runs krt40-setip with its arguments (without the program name); gives the exit code. Standard
// output is flushed and checked once at the end. clock times a plan's name lookups.
int RunSetIpCli(const std::vector<std::string>& args, TConsole& console,
                TSocketsLayer& sockets = SystemSockets(), TEchoProbe& echo = SystemEchoProbe(),
                TLookupClock& clock = SteadyLookupClock(),
                TNeighbourTable& neighbours = SystemNeighbours());

}  // namespace krt40
