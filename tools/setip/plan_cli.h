// SPDX-License-Identifier: MIT
#pragma once

#include "platform/sockets.h"
#include "tools/setip/setip_arguments.h"
#include "tools/setip/setip_cli.h"

namespace krt40 {

// Reads and checks the plan, asks once, runs it and reports; gives the exit code.
int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets);

}  // namespace krt40
