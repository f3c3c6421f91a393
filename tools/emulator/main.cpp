// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "tools/emulator/emulator_cli.h"

int main(int argc, char** argv) {
    krt40::PrepareConsoleForUtf8();
    return krt40::RunEmulatorCli(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                 std::cerr);
}
