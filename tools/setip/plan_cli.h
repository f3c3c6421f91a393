// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "platform/sockets.h"
#include "tools/setip/plan_run.h"
#include "tools/setip/setip_cli.h"

namespace krt40 {

struct TPlanOptions {
    // "-" for standard input.
    std::string PlanFile;
    int Jobs = DefaultPlanJobs;
    std::optional<std::string> ReportFile;
    bool Json = false;
    bool AssumeYes = false;
    bool Verbose = false;
};

// Reads and checks the plan, asks once, runs it and reports; gives the exit code.
int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets);

}  // namespace krt40
