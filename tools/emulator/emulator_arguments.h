// SPDX-License-Identifier: MIT
// krt40-emulator's arguments, read by its option table, and its usage text.
#pragma once

#include <string>
#include <vector>

#include "tools/emulator/emulator.h"
#include "tools/options/option_table.h"

namespace krt40 {

// What the emulator's command line asks for. Error is the usage error's line, empty when the
// arguments are good; HelpRequested and VersionRequested are set for --help and --version.
struct TEmulatorArguments {
    TEmulatorOptions Options;
    // Consecutive addresses from Options.Listen, each a device of its own with the same options.
    int Count = 1;
    bool HelpRequested = false;
    bool VersionRequested = false;
    std::string Error;
};

// Reads the arguments (without the program name); the first fault, or the first --help or
// --version, decides.
TEmulatorArguments ReadEmulatorArguments(const std::vector<std::string>& args);

std::string EmulatorUsage();

// The options that the arguments are read by.
const TOptionTable<TEmulatorArguments>& EmulatorOptionTable();

}  // namespace krt40
