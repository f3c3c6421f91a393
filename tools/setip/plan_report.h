// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/setip/plan_file.h"
#include "tools/setip/plan_run.h"

namespace krt40 {

// The plan as the confirmation shows it: line, device (with the address a name stands for), new
// address.
void WritePlanTable(std::ostream& out, const std::vector<TPlanLine>& lines);

// The results in plan order, one row a line, then a count of the acknowledged.
void WriteResultTable(std::ostream& out, const std::vector<TPlanLine>& lines,
                      const std::vector<TLineResult>& results);

// CSV with a header row, fields quoted where they need it.
void WriteCsvReport(std::ostream& out, char separator, const std::vector<TPlanLine>& lines,
                    const std::vector<TLineResult>& results);

// One JSON object a line: line, device, new, result, message, attempts, ms.
void WriteJsonReport(std::ostream& out, const std::vector<TPlanLine>& lines,
                     const std::vector<TLineResult>& results);

// The live progress line, without its line end.
std::string ProgressText(const TPlanTally& tally, std::size_t total);

}  // namespace krt40
