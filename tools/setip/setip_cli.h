// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "platform/echo_probe.h"
#include "platform/neighbours.h"
#include "platform/sockets.h"
#include "tools/setip/console.h"
#include "tools/setip/setip_outcomes.h"

namespace krt40 {

// Runs krt40-setip with its arguments (without the program name); gives the exit code. Standard
// output is flushed and checked once at the end.
int RunSetIpCli(const std::vector<std::string>& args, TConsole& console,
                TSocketsLayer& sockets = SystemSockets(), TEchoProbe& echo = SystemEchoProbe(),
                TNeighbourTable& neighbours = SystemNeighbours());

}  // namespace krt40
