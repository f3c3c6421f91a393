// SPDX-License-Identifier: MIT
// A plan's report read back as this program writes it, also one a run cut short, so that its
// undo plan can be made after the run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_run.h"

namespace krt40 {

// The largest report read: a plan's largest, two rows a line.
inline constexpr std::size_t MaxReportMebibytes = 64;
inline constexpr std::size_t MaxReportBytes = MaxReportMebibytes * 1024 * 1024;

// The lines of the report in line order, one each, with the result of its last row: a later row
// of a line stands for its earlier ones, as the report is written. A line's device address is
// its device when that is a.b.c.d, else the address its row `sending` names, else 0 (not known).
// Faults are one Czech line each, in the order of the report's lines, the last perhaps a count of
// those not listed; a report with faults gives no lines.
struct TReportRead {
    std::vector<TPlanLine> Lines;
    std::vector<TLineResult> Results;
    char Separator = ',';
    std::vector<std::string> Faults;
    // The text ended within a row, one the system never took whole; it is left out.
    bool CutShort = false;
};

TReportRead ReadReport(std::string_view text);

}  // namespace krt40
