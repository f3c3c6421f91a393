// SPDX-License-Identifier: MIT
#include <iostream>

#include "platform/console/console.h"
#include "platform/process/program_arguments.h"
#include "tools/emulator/emulator_cli.h"

// Readies the console for UTF-8 before any Czech text is written, then returns the emulator's exit
// code.
int main(int argc, char** argv) {
    krt40::PrepareConsoleForUtf8();
    return krt40::RunEmulatorCli(krt40::ProgramArguments(argc, argv), std::cout, std::cerr);
}
