// SPDX-License-Identifier: MIT
// The arguments a command-line program was started with, in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace krt40 {

// The arguments after the program's name. On Windows they are read from the command line in
// UTF-16, as typed: the ones main() is given are in the ANSI code page, where a letter it lacks
// becomes a look-alike ("ř" an "r") and a file name would name another file.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace krt40
