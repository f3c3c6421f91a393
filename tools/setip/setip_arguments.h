// SPDX-License-Identifier: MIT
// krt40-setip's arguments, read by its option table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan/plan_jobs.h"
#include "tools/options/option_table.h"

namespace krt40 {

// Whether each new address is probed with ICMP echo before anything is sent and after the
// exchange, and whether a probe that cannot be made stops the run or is only told.
enum class TCheckMode { Off, Required, Optional };

struct TPlanOptions {
    // "-" for standard input.
    std::string PlanFile;
    int Jobs = DefaultPlanJobs;
    std::optional<std::string> ReportFile;
    bool Json = false;
    std::optional<std::string> UndoFile;
    // A DEVICE or NEW outside the machine's subnets that ends in .0 or .255 is taken as one
    // device's address.
    bool AllowEdgeOctet = false;
    bool AssumeYes = false;
    bool Verbose = false;
    TCheckMode Check = TCheckMode::Off;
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
    TCheckMode Check = TCheckMode::Off;
    // With --plan; AssumeYes, Verbose and Check are copied in.
    TPlanOptions Plan;
    // With a usage error: its one line, terminal-safe, without the hint to --help.
    std::string Error;
};

// Reads krt40-setip's arguments (without the program name). The first fault, or the first
// --help or --version, decides; later arguments are not read.
TSetIpArguments ReadSetIpArguments(const std::vector<std::string>& args);

// The options' lines of the usage text.
std::string SetIpOptionsHelp();

// What the reading holds while it goes through the arguments, and the options it reads them by.
struct TSetIpReading;
const TOptionTable<TSetIpReading>& SetIpOptionTable();

}  // namespace krt40
