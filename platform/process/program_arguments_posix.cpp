// SPDX-License-Identifier: MIT
#include "platform/process/program_arguments.h"

namespace krt40 {

// The bytes as they came: file names are bytes here, and the texts are UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace krt40
