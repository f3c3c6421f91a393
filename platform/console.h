// SPDX-License-Identifier: MIT
#pragma once

namespace krt40 {

enum class TStandardStream { Input, Output, Error };

// Whether the stream is a terminal that a person reads or types at.
bool IsTerminal(TStandardStream stream);

// Lets the UTF-8 texts of the programs reach the console intact.
void PrepareConsoleForUtf8();

}  // namespace krt40
