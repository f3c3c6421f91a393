// SPDX-License-Identifier: MIT
#pragma once

#include "platform/echo/echo_probe.h"
#include "platform/sockets/sockets.h"
#include "tools/setip/setip_arguments.h"
#include "tools/setip/terminal.h"

namespace krt40 {

// Reads and checks the plan, with --check probes the new addresses, asks once, runs it, probes
// again and reports, writes the undo plan; gives the exit code.
int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets,
               TEchoProbe& echo);

}  // namespace krt40
