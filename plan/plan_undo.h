// SPDX-License-Identifier: MIT
// The undo plan, which puts back what a plan run changed.
#pragma once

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
// comment saying why it is not put back; a line whose requests went out without an answer also
// gets its way back as a commented line, since its device may have moved all the same. A way back
// that a plan would refuse, judged with the machine's subnets networks (an address that may be a
// broadcast among them, whatever the run allowed), is a comment that says why. Results are in
// plan order, one per line; a line without one counts as not attempted.
std::string BuildUndoPlan(const std::vector<TPlanLine>& lines,
                          const std::vector<TLineResult>& results, char separator,
                          std::span<const TLocalNetwork> networks);

}  // namespace krt40
