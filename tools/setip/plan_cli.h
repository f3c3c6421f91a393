// SPDX-License-Identifier: MIT
#pragma once

#include "platform/echo_probe.h"
#include "platform/neighbours.h"
#include "platform/sockets.h"
#include "tools/setip/setip_arguments.h"
#include "tools/setip/setip_cli.h"

namespace krt40 {

// Reads and checks the plan, with --check probes the new addresses, asks once, runs it, tells
// the lines whose requests reached no device, with --check probes again, reports, writes the
// undo plan; gives the exit code.
int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets,
               TEchoProbe& echo, TNeighbourTable& neighbours);

}  // namespace krt40
