// SPDX-License-Identifier: MIT
// The report's CSV read back, row by row, into the lines and the last result of each.
#include "plan/report_read.h"

#include <charconv>
#include <map>
#include <optional>

#include "plan/fault_list.h"
#include "plan/report_columns.h"
#include "plan/setip_messages.h"
#include "plan/setip_outcomes.h"
#include "protocol/address_range.h"
#include "text/shown_text.h"

namespace krt40 {
namespace {

struct TRecord {
    // Where the record begins in the text, counted in lines from 1.
    std::size_t LineNumber = 0;
    std::vector<std::string> Fields;
};

// The records as CsvRecord writes them: fields joined by the separator, a field in quotes where
// it holds the separator, a quote or a line end, its quotes doubled. What follows the last line
// end is a record cut short.
std::vector<TRecord> SplitRecords(std::string_view text, char separator, bool& cutShort) {
    std::vector<TRecord> records;
    TRecord record{1, {std::string()}};
    std::size_t lineNumber = 1;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++lineNumber;
        }
        if (quoted) {
            if (c != '"') {
                record.Fields.back() += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                record.Fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            record.Fields.emplace_back();
        } else if (c == '\n') {
            if (record.Fields.back().ends_with('\r')) {
                record.Fields.back().pop_back();
            }
            records.push_back(std::move(record));
            record = TRecord{lineNumber, {std::string()}};
        } else {
            record.Fields.back() += c;
        }
    }
    cutShort = quoted || record.Fields.size() > 1 || !record.Fields.front().empty();
    return records;
}

// The plain report's column names, as the fault of another header lists them.
std::string ColumnList() {
    std::string list;
    for (const std::string& name : ColumnNames(TReportForm::Plain)) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// A whole number of digits only; empty counts as none.
std::optional<int> Count(const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The address a row `sending` names in its message.
TIPv4Address SendingAddress(const std::string& message) {
    if (!message.starts_with(SendingMessagePrefix)) {
        return {};
    }
    // The address ends the sentence: its full stop follows it.
    std::string_view address = std::string_view(message).substr(SendingMessagePrefix.size());
    address = address.substr(0, address.find(' '));
    if (address.ends_with('.')) {
        address.remove_suffix(1);
    }
    return ParsePlanAddress(address).value_or(TIPv4Address());
}

struct TRow {
    TPlanLine Line;
    TLineResult Result;
};

// One record as a row of the report; the fault, to follow "Řádek N zprávy: ", when it is none.
std::optional<std::string> ReadRow(const std::vector<std::string>& fields, TReportForm form,
                                   TRow& row) {
    const std::size_t columns = ReportColumns(form).size();
    if (fields.size() != columns) {
        return "má " + std::to_string(fields.size()) + " polí, záhlaví " + std::to_string(columns) +
               ".";
    }
    const auto field = [&fields](TReportColumn column) -> const std::string& {
        return fields[FieldOf(column)];
    };
    const std::optional<int> line = Count(field(TReportColumn::Line));
    if (field(TReportColumn::Line).empty() || !line || *line == 0) {
        return "číslo řádku plánu není kladné celé číslo: " + Shown(field(TReportColumn::Line));
    }
    row.Line.LineNumber = static_cast<std::size_t>(*line);
    row.Line.DeviceText = field(TReportColumn::Device);
    if (row.Line.DeviceText.empty()) {
        return "chybí zařízení.";
    }
    row.Line.Device = ParsePlanAddress(field(TReportColumn::Device)).value_or(TIPv4Address());
    row.Line.NewText = field(TReportColumn::New);
    const std::optional<TIPv4Address> newAddress = ParsePlanAddress(field(TReportColumn::New));
    if (!newAddress) {
        return "nová IP adresa není ve tvaru a.b.c.d: " + Shown(field(TReportColumn::New));
    }
    row.Line.NewAddress = *newAddress;
    const std::optional<TLineOutcome> outcome = OutcomeOfWord(field(TReportColumn::Result));
    if (!outcome) {
        return "neznámý výsledek: " + Shown(field(TReportColumn::Result));
    }
    row.Result.Outcome = *outcome;
    row.Result.Message = field(TReportColumn::Message);
    const std::optional<int> attempts = Count(field(TReportColumn::Attempts));
    const std::optional<int> ms = Count(field(TReportColumn::Ms));
    const std::optional<int> sent = Count(field(TReportColumn::Sent));
    if (!attempts || !ms || !sent) {
        return "attempts, ms a sent musejí být celá čísla nebo prázdné.";
    }
    row.Result.Attempts = *attempts;
    row.Result.Elapsed = std::chrono::milliseconds(*ms);
    row.Result.Sent = *sent;
    if (form == TReportForm::WithCheck) {
        const std::optional<TAtNewAddress> atNew = AtNewOfWord(field(TReportColumn::AtNew));
        if (!atNew) {
            return "neznámá hodnota at_new: " + Shown(field(TReportColumn::AtNew));
        }
        row.Result.AtNew = *atNew;
    }
    if (row.Line.Device.IsUnspecified() && row.Result.Outcome == TLineOutcome::Sending) {
        row.Line.Device = SendingAddress(row.Result.Message);
    }
    return std::nullopt;
}

}  // namespace

TReportRead ReadReport(std::string_view text) {
    TReportRead read;
    if (text.starts_with(ByteOrderMark)) {
        text.remove_prefix(ByteOrderMark.size());
    }
    const std::string_view first = text.substr(0, text.find('\n'));
    read.Separator = ReportSeparatorOf(first);
    std::vector<TRecord> records = SplitRecords(text, read.Separator, read.CutShort);
    if (records.empty()) {
        read.Faults.emplace_back("Zpráva je prázdná nebo nemá ani celý řádek záhlaví.");
        return read;
    }
    const TReportForm form = records.front().Fields == ColumnNames(TReportForm::WithCheck)
                                 ? TReportForm::WithCheck
                                 : TReportForm::Plain;
    if (form == TReportForm::Plain && records.front().Fields != ColumnNames(form)) {
        read.Faults.push_back("Řádek 1 zprávy: čekám záhlaví, jak ho píše krt40-setip (" +
                              ColumnList() + "): " + Shown(first));
        return read;
    }
    TFaultList faults;
    std::map<std::size_t, TRow> lines;
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        const auto told = [&](const std::string& fault) {
            faults.AddTold(record->LineNumber,
                           "Řádek " + std::to_string(record->LineNumber) + " zprávy: " + fault);
        };
        TRow row;
        if (const std::optional<std::string> fault = ReadRow(record->Fields, form, row)) {
            told(*fault);
            continue;
        }
        const auto [earlier, added] = lines.emplace(row.Line.LineNumber, row);
        if (added) {
            continue;
        }
        TPlanLine& line = earlier->second.Line;
        if (line.DeviceText != row.Line.DeviceText || line.NewAddress != row.Line.NewAddress) {
            told("řádek plánu " + std::to_string(row.Line.LineNumber) +
                 " tu má jiné zařízení nebo novou IP adresu než dřív.");
            continue;
        }
        // The address a row `sending` gave a name stays; the result is the last row's.
        line.Device = !line.Device.IsUnspecified() ? line.Device : row.Line.Device;
        earlier->second.Result = row.Result;
    }
    read.Faults = faults.Lines();
    if (!read.Faults.empty()) {
        return read;
    }
    for (auto& [number, row] : lines) {
        read.Lines.push_back(std::move(row.Line));
        read.Results.push_back(std::move(row.Result));
    }
    return read;
}

}  // namespace krt40
