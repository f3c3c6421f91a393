// SPDX-License-Identifier: MIT
// A plan's table and its results as a table, as CSV and as JSON.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_run.h"
#include "plan/report_columns.h"

namespace krt40 {

// The plan as the confirmation shows it: line, device (with the address a name stands for), new
// address.
void WritePlanTable(std::ostream& out, const std::vector<TPlanLine>& lines);

// The results in plan order, one row a line, then a count of the acknowledged, and a word on
// the devices that never answered although their requests went out.
void WriteResultTable(std::ostream& out, const std::vector<TPlanLine>& lines,
                      const std::vector<TLineResult>& results,
                      TReportForm form = TReportForm::Plain);

// How the CSV report's fields are written: as they are, for files and scripts, or terminal-safe
// for a person reading standard output on a terminal, where a device name could otherwise
// steer it. Terminal-safe fields are whole, with controls and bytes that are not UTF-8 as '?'.
enum class TCsvFields { Raw, TerminalSafe };

// The CSV report's header row and one line's row, each with its line end; fields quoted where
// they need it. A line being sent has its attempts, ms and sent empty: they are not known yet.
std::string CsvHeader(char separator, TReportForm columns = TReportForm::Plain);
std::string CsvRow(char separator, const TPlanLine& line, const TLineResult& result,
                   TCsvFields form = TCsvFields::Raw, TReportForm columns = TReportForm::Plain);

// CSV with a header row, then the lines in plan order.
void WriteCsvReport(std::ostream& out, char separator, const std::vector<TPlanLine>& lines,
                    const std::vector<TLineResult>& results, TCsvFields form = TCsvFields::Raw,
                    TReportForm columns = TReportForm::Plain);

// One JSON object a line, its keys the report's columns.
void WriteJsonReport(std::ostream& out, const std::vector<TPlanLine>& lines,
                     const std::vector<TLineResult>& results,
                     TReportForm form = TReportForm::Plain);

// The live progress line, without its line end.
std::string ProgressText(const TPlanTally& tally, std::size_t total);

}  // namespace krt40
