// SPDX-License-Identifier: MIT
// The columns of a plan's CSV and JSON reports: their names in order, each column's value for a
// line, and how each format writes a value that is not known.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_run.h"

namespace krt40 {

// Which columns the results have: with --check, also what answered at the new address.
enum class TReportForm { Plain, WithCheck };

// The columns in their order; the check's column is the last, so that the plain report's are
// the ones before it.
enum class TReportColumn { Line, Device, New, Result, Message, Attempts, Ms, Sent, AtNew };

// How JSON writes a value that is known: a number as it is, a text as a string.
enum class TJsonValue { Number, Text };

// A column: its name in the CSV header and as a JSON key, how JSON writes its value, what each
// format writes where the value is not known, and the value, nothing where it is not known.
struct TReportColumnRow {
    TReportColumn Column;
    std::string_view Name;
    TJsonValue Json;
    std::string_view CsvUnknown;
    std::string_view JsonUnknown;
    std::optional<std::string> (*Value)(const TPlanLine& line, const TLineResult& result);
};

// The columns of this form of report, in order.
std::span<const TReportColumnRow> ReportColumns(TReportForm form);

// The names of this form's columns, in order: the CSV header's fields.
std::vector<std::string> ColumnNames(TReportForm form);

// A line's value in the column, nothing where it is not known.
std::optional<std::string> ColumnValue(TReportColumn column, const TPlanLine& line,
                                       const TLineResult& result);

// Where a column's field is in a row.
constexpr std::size_t FieldOf(TReportColumn column) {
    return static_cast<std::size_t>(column);
}

}  // namespace krt40
