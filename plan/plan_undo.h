// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_run.h"

namespace krt40 {

// A plan that puts back what a plan run changed: every acknowledged line becomes a line from
// its new address to the address its device had, dotted, fields joined by the separator given
// (the input plan's), under a commented header and a row of column names. Every other line is a
// comment saying why it is not put back; a line whose requests went out without an answer also
// gets its way back as a commented line, since its device may have moved all the same. Results
// are in plan order, one per line; a line without one counts as not attempted.
std::string BuildUndoPlan(const std::vector<TPlanLine>& lines,
                          const std::vector<TLineResult>& results, char separator);

}  // namespace krt40
