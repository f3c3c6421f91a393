// SPDX-License-Identifier: MIT
// The table of the report's columns, checked as it is compiled.
#include "plan/report_columns.h"

#include <array>

#include "plan/table_check.h"

namespace krt40 {
namespace {

std::optional<std::string> Known(bool known, long long count) {
    return known ? std::optional(std::to_string(count)) : std::nullopt;
}

// A count is not known while the line's requests go out; the time, until something was sent.
// A line not probed after the exchange has no at_new. JSON has always given the counts as
// numbers, one not yet known as 0.
constexpr std::array Columns{
    TReportColumnRow{TReportColumn::Line, "line", TJsonValue::Number, "", "null",
                     [](const TPlanLine& line, const TLineResult&) {
                         return std::optional(std::to_string(line.LineNumber));
                     }},
    TReportColumnRow{
        TReportColumn::Device, "device", TJsonValue::Text, "", "null",
        [](const TPlanLine& line, const TLineResult&) { return std::optional(line.DeviceText); }},
    TReportColumnRow{TReportColumn::New, "new", TJsonValue::Text, "", "null",
                     [](const TPlanLine& line, const TLineResult&) {
                         return std::optional(FormatIPAddress(line.NewAddress));
                     }},
    TReportColumnRow{TReportColumn::Result, "result", TJsonValue::Text, "", "null",
                     [](const TPlanLine&, const TLineResult& result) {
                         return std::optional(std::string(OutcomeOfLine(result.Outcome).Word));
                     }},
    TReportColumnRow{TReportColumn::Message, "message", TJsonValue::Text, "", "null",
                     [](const TPlanLine&, const TLineResult& result) {
                         return std::optional(LineMessage(result));
                     }},
    TReportColumnRow{TReportColumn::Attempts, "attempts", TJsonValue::Number, "", "0",
                     [](const TPlanLine&, const TLineResult& result) {
                         return Known(OutcomeOfLine(result.Outcome).CountsKnown, result.Attempts);
                     }},
    TReportColumnRow{TReportColumn::Ms, "ms", TJsonValue::Number, "", "null",
                     [](const TPlanLine&, const TLineResult& result) {
                         return Known(result.Attempts > 0, result.Elapsed.count());
                     }},
    TReportColumnRow{TReportColumn::Sent, "sent", TJsonValue::Number, "", "0",
                     [](const TPlanLine&, const TLineResult& result) {
                         return Known(OutcomeOfLine(result.Outcome).CountsKnown, result.Sent);
                     }},
    TReportColumnRow{TReportColumn::AtNew, "at_new", TJsonValue::Text, "", "null",
                     [](const TPlanLine&, const TLineResult& result) {
                         const std::string_view word = AtNewRowOf(result.AtNew).Word;
                         return word.empty() ? std::nullopt : std::optional(std::string(word));
                     }},
};

// The row of each column is where its field is, so that the reader finds a field by its column;
// a name is taken once, as a JSON key must be.
constexpr bool RowsInColumnOrder() {
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (FieldOf(Columns[i].Column) != i) {
            return false;
        }
    }
    return Columns.back().Column == TReportColumn::AtNew;
}
static_assert(RowsInColumnOrder());
static_assert(NoTwoAlike(Columns, [](const TReportColumnRow& row) { return row.Name; }));

}  // namespace

std::optional<std::string> ColumnValue(TReportColumn column, const TPlanLine& line,
                                       const TLineResult& result) {
    return Columns[FieldOf(column)].Value(line, result);
}

std::span<const TReportColumnRow> ReportColumns(TReportForm form) {
    return std::span(Columns).first(form == TReportForm::WithCheck ? Columns.size()
                                                                   : Columns.size() - 1);
}

std::vector<std::string> ColumnNames(TReportForm form) {
    std::vector<std::string> names;
    for (const TReportColumnRow& column : ReportColumns(form)) {
        names.emplace_back(column.Name);
    }
    return names;
}

}  // namespace krt40
