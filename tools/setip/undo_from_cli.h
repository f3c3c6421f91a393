// SPDX-License-Identifier: MIT
// krt40-setip --undo-from: the undo plan made from a plan's report after the run.
#pragma once

#include <string>

#include "tools/setip/terminal.h"

namespace krt40 {

// Reads the report (reportFile, "-" for standard input), also one a run cut short, and writes
// its undo plan to undoFile, as --undo would have: lines still being sent get their way back as
// comments. Gives the exit code: 0 written, 2 a report that cannot be read or a place refused,
// 5 an undo plan that could not be written.
int RunUndoFromCli(const std::string& reportFile, const std::string& undoFile, TConsole& console);

}  // namespace krt40
