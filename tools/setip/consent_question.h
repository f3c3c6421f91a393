// SPDX-License-Identifier: MIT
// The question asked on the terminal before anything is sent.
#pragma once

#include <string>

#include "tools/setip/terminal.h"

namespace krt40 {

// Asks on the terminal and reads one answer line from standard input; true only for a consenting
// answer (a, ano, y, yes, in any case, blanks around allowed). The end of input is a refusal, and
// so is a line longer than 4 KiB, whose rest is read and dropped.
bool AskConsent(TConsole& console, const std::string& question);

}  // namespace krt40
