// SPDX-License-Identifier: MIT
// The standard streams as the terminal that a person reads and types at.
#pragma once

namespace krt40 {

enum class TStandardStream { Input, Output, Error };

// Whether the stream is a terminal that a person reads or types at.
bool IsTerminal(TStandardStream stream);

// Lets the UTF-8 texts of the programs reach the console intact: on Windows, std::cout and
// std::cerr write to a console in UTF-16 from now on, for the life of the program; to files and
// pipes they write the UTF-8 bytes, as everywhere.
void PrepareConsoleForUtf8();

// A standard stream started closed keeps its number taken for the life of the process, by a
// descriptor that fails every use as the closed one did: otherwise the next socket or file
// opened would take the number, and what is written to the stream would land there.
void KeepStandardStreamsTaken();

}  // namespace krt40
