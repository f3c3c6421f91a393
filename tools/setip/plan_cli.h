// SPDX-License-Identifier: MIT
// krt40-setip's plan mode: a plan of many devices read, checked, run and reported.
#pragma once

#include "plan/plan_names.h"
#include "platform/echo/echo_probe.h"
#include "platform/neighbours/neighbours.h"
#include "platform/sockets/sockets.h"
#include "tools/setip/setip_arguments.h"
#include "tools/setip/terminal.h"

namespace krt40 {

// Reads and checks the plan, with --check probes the new addresses, asks once, runs it, tells
// the lines whose requests reached no device, with --check probes again, reports, writes the
// undo plan; gives the exit code. clock times the name lookups.
int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets,
               TEchoProbe& echo, TLookupClock& clock, TNeighbourTable& neighbours);

}  // namespace krt40
