// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/setip/plan_run.h"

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

// What the command line asks for; nothing has been done yet.
enum class TSetIpMode { Help, Version, SingleDevice, Plan, UsageError };

struct TSetIpArguments {
    TSetIpMode Mode = TSetIpMode::UsageError;
    // The single device's two operands, as typed.
    std::string Device;
    std::string NewAddress;
    bool AssumeYes = false;
    bool Verbose = false;
    // With --plan; AssumeYes and Verbose are copied in.
    TPlanOptions Plan;
    // With a usage error: its one line, terminal-safe, without the hint to --help.
    std::string Error;
};

// Reads krt40-setip's arguments (without the program name). The first fault, or the first
// --help or --version, decides; later arguments are not read.
TSetIpArguments ReadSetIpArguments(const std::vector<std::string>& args);

}  // namespace krt40
