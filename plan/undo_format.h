// SPDX-License-Identifier: MIT
// The undo plan of a plan run, made from its lines' results.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_run.h"
#include "platform/sockets/sockets.h"

namespace krt40 {

// A plan that puts back what a plan run changed: every acknowledged line becomes a line from
// its new address to the address its device had, dotted, fields joined by the separator given
// (the input plan's), under a commented header and a row of column names. Every other line is a
// comment saying why it is not put back; a line whose requests went out without an answer, or
// were going out when the run was cut short (a report's `sending`), also gets its way back as a
// commented line, since its device may have moved all the same. A way back that a plan would
// refuse, judged with the machine's subnets networks (an address that may be a broadcast among
// them, whatever the run allowed), is a comment that says why; so is a line whose device address
// is not known (0: a name, read back from a report that does not say where it led). Results are
// in plan order, one per line; a line without one counts as not attempted.
std::string BuildUndoPlan(const std::vector<TPlanLine>& lines,
                          const std::vector<TLineResult>& results, char separator,
                          std::span<const TLocalNetwork> networks);

// The undo plan as BuildUndoPlan makes it, and how many lines it puts back: those acknowledged
// whose way back a plan takes.
struct TUndoPlan {
    std::string Text;
    std::size_t LinesPutBack = 0;
};
TUndoPlan UndoPlanOf(const std::vector<TPlanLine>& lines, const std::vector<TLineResult>& results,
                     char separator, std::span<const TLocalNetwork> networks);

// What the undo plan's file holds while the plan runs: comments only, so that it runs nothing,
// saying how to make the undo plan from the report should the run never end.
std::string IncompleteUndoPlan();

}  // namespace krt40
