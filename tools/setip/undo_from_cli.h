// SPDX-License-Identifier: MIT
// krt40-setip --undo-from: the undo plan made from a plan's report after the run.
#pragma once

#include <string>

#include "platform/sockets/sockets.h"
#include "tools/setip/terminal.h"

namespace krt40 {

// Reads the report (reportFile, "-" for standard input), also one a run cut short, and writes
// its undo plan to undoFile, as --undo would have: lines still being sent get their way back as
// comments, and ways back a plan would refuse given this machine's subnets likewise. Gives the
// exit code: 0 written, 2 a report that cannot be read or a place refused, 4 subnets that cannot
// be told, 5 an undo plan that could not be written.
int RunUndoFromCli(const std::string& reportFile, const std::string& undoFile, TConsole& console,
                   TSocketsLayer& sockets);

}  // namespace krt40
