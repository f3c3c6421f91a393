// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "tools/setip/terminal.h"

namespace krt40 {

// Asks on the terminal and reads one answer line from standard input; true only for a consenting
// answer (a, ano, y, yes, in any case, blanks around allowed). The end of input is a refusal.
bool AskConsent(TConsole& console, const std::string& question);

}  // namespace krt40
