// SPDX-License-Identifier: MIT
// krt40-emulator's command line, from its arguments to its exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace krt40 {

// Runs krt40-emulator with its arguments (without the program name) until SIGINT or SIGTERM, or
// --exit-after; gives the exit code.
int RunEmulatorCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace krt40
