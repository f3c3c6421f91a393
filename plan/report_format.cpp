// SPDX-License-Identifier: MIT
#include "plan/report_format.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "plan/setip_messages.h"
#include "text/filled_text.h"
#include "text/shown_text.h"
#include "text/utf8_decode.h"

namespace krt40 {
namespace {

// The cell's gaps are the line's values in the report, empty where they are not known.
std::string ResultCell(const TPlanLine& line, const TLineResult& result) {
    // A value that is not known, such as the time of a line with no attempts, becomes an empty
    // text. All four values are handed to Filled whichever cell text the outcome has.
    const auto value = [&](TReportColumn column) {
        return ColumnValue(column, line, result).value_or(std::string());
    };
    return Filled(TellingOf(result).Cell, {{"message", value(TReportColumn::Message)},
                                           {"attempts", value(TReportColumn::Attempts)},
                                           {"ms", value(TReportColumn::Ms)},
                                           {"sent", value(TReportColumn::Sent)}});
}

using TRow = std::vector<std::string>;

// Columns padded to their widest cell; the last column is not padded.
void WriteColumns(std::ostream& out, const std::vector<TRow>& rows) {
    std::vector<std::size_t> widths;
    for (const TRow& row : rows) {
        // Rows may differ in length: the list of widths grows to the longest row and never
        // shrinks.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Width on the screen is measured, not bytes: "řádek" takes 5 columns but 7 bytes in
            // UTF-8, and padding by size() would push the columns out of line.
            widths[i] = std::max(widths[i], ShownWidth(row[i]));
        }
    }
    for (const TRow& row : rows) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += row[i];
            if (i + 1 < row.size()) {
                // The subtraction cannot go below zero, as the width is the largest over these
                // same rows. In a column 5 wide, "12" gets 5 - 2 + 2 = 5 spaces, which leaves two
                // between columns.
                text.append(widths[i] - ShownWidth(row[i]) + 2, ' ');
            }
        }
        out << text << '\n';
    }
}

// The header of the columns that name a line, in the plan's table and in the results'.
constexpr std::array<std::string_view, 3> LineHeader{"řádek", "zařízení", "nová IP adresa"};

TRow LineCells(const TPlanLine& line) {
    // The order has to follow LineHeader, and WritePlanTable replaces the cell at index 1 counting
    // on the device being there.
    return {std::to_string(line.LineNumber), Shown(line.DeviceText),
            FormatIPAddress(line.NewAddress)};
}

std::string CsvField(const std::string& text, char separator) {
    // Only a field holding the separator, a quote or a line break is quoted, so the same text may
    // be quoted with one separator and plain with another.
    if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // A quote inside is doubled, so that it does not end the field: say "x" is written as "say
        // ""x""".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string CsvRecord(char separator, const std::vector<std::string>& fields,
                      TCsvFields form = TCsvFields::Raw) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        // The text is made terminal-safe before CsvField sees it, so that quoting is decided on
        // the characters that are really written.
        text += CsvField(form == TCsvFields::TerminalSafe ? TerminalSafe(fields[i]) : fields[i],
                         separator);
    }
    return text + '\n';
}

void AppendUnicodeEscape(std::string& text, std::uint32_t point) {
    constexpr std::string_view HexDigits = "0123456789abcdef";
    text += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += HexDigits[(point >> shift) & 0xF];
    }
}

// The text is UTF-8. What steers a terminal is escaped, C0, DEL and C1 (U+0080 to U+009F) and
// the bidirectional controls alike: a terminal takes U+009B as it takes ESC [, and U+202E turns
// the rest of the line around. Bytes that are not UTF-8 go as they are.
std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const TUtf8Sequence sequence = Utf8SequenceAt(text, i, TSurrogates::Refused);
        // A malformed byte is passed over alone, so reading resumes at the very next byte. A
        // well-formed sequence is taken whole, which keeps its later bytes from being looked at as
        // characters of their own.
        const std::size_t length = sequence.WellFormed ? sequence.Length : 1;
        if (text[i] == '"' || text[i] == '\\') {
            quoted += '\\';
            quoted += text[i];
        } else if (sequence.WellFormed && SteersTerminal(sequence.Point)) {
            AppendUnicodeEscape(quoted, sequence.Point);
        } else {
            quoted.append(text, i, length);
        }
        i += length;
    }
    return quoted + '"';
}

}  // namespace

void WritePlanTable(std::ostream& out, const std::vector<TPlanLine>& lines) {
    // The inner braces take a range of iterators, which makes one header row of three strings.
    std::vector<TRow> rows{{LineHeader.begin(), LineHeader.end()}};
    for (const TPlanLine& line : lines) {
        // Where the line goes: a name is shown with the address it was checked with.
        TRow row = LineCells(line);
        row[1] = DeviceShown(line);
        rows.push_back(std::move(row));
    }
    WriteColumns(out, rows);
}

void WriteResultTable(std::ostream& out, const std::vector<TPlanLine>& lines,
                      const std::vector<TLineResult>& results, TReportForm form) {
    const bool check = form == TReportForm::WithCheck;
    std::vector<TRow> rows{{LineHeader.begin(), LineHeader.end()}};
    // The check's heading goes in before the result's, and the cells below follow the same order,
    // since WriteColumns matches them by position alone. The result stays last, where its long
    // text needs no padding.
    if (check) {
        rows.front().emplace_back("na nové adrese");
    }
    rows.front().emplace_back("výsledek");
    std::size_t acknowledged = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TRow row = LineCells(lines[i]);
        if (check) {
            // Results are read by the line's index, so there must be at least one for each line.
            row.emplace_back(AtNewRowOf(results[i].AtNew).Cell);
        }
        row.push_back(ResultCell(lines[i], results[i]));
        rows.push_back(std::move(row));
        acknowledged += results[i].Outcome == TLineOutcome::Acknowledged ? 1 : 0;
    }
    WriteColumns(out, rows);
    out << "Potvrdilo " << acknowledged << " z " << lines.size() << " zařízení.\n";
    // Going through the table rather than the results gives each kind of outcome one summary line,
    // in the table's order. An outcome with no Counted function, or with no lines, is left out.
    for (const TOutcomeRow& outcome : OutcomeTable) {
        const auto counted = std::count_if(
            results.begin(), results.end(),
            [&](const TLineResult& result) { return result.Outcome == outcome.Line; });
        if (outcome.Counted != nullptr && counted > 0) {
            out << outcome.Counted(static_cast<std::size_t>(counted)) << '\n';
        }
    }
    // The remark is printed once, however many lines it applies to.
    if (std::any_of(results.begin(), results.end(), [](const TLineResult& result) {
            return MayHaveArrived(result.Outcome, result.Sent);
        })) {
        out << MsgSilentMayHaveArrived << '\n';
    }
}

std::string CsvHeader(char separator, TReportForm columns) {
    return CsvRecord(separator, ColumnNames(columns));
}

std::string CsvRow(char separator, const TPlanLine& line, const TLineResult& result,
                   TCsvFields form, TReportForm columns) {
    std::vector<std::string> fields;
    // ColumnNames goes through the same ReportColumns, so header and rows agree in number and
    // order as long as both are given the same form.
    for (const TReportColumnRow& column : ReportColumns(columns)) {
        // A value that is not known still takes up its field, so those after it do not shift under
        // the wrong heading.
        fields.push_back(column.Value(line, result).value_or(std::string(column.CsvUnknown)));
    }
    return CsvRecord(separator, fields, form);
}

void WriteCsvReport(std::ostream& out, char separator, const std::vector<TPlanLine>& lines,
                    const std::vector<TLineResult>& results, TCsvFields form, TReportForm columns) {
    out << CsvHeader(separator, columns);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << CsvRow(separator, lines[i], results[i], form, columns);
    }
}

void WriteJsonReport(std::ostream& out, const std::vector<TPlanLine>& lines,
                     const std::vector<TLineResult>& results, TReportForm form) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string object;
        for (const TReportColumnRow& column : ReportColumns(form)) {
            const std::optional<std::string> value = column.Value(lines[i], results[i]);
            object += (object.empty() ? "{\"" : ",\"") + std::string(column.Name) + "\":";
            // What stands for an unknown value depends on the column: a line with no attempts has
            // "ms":null, while counts not yet known are written as 0.
            if (!value) {
                object += column.JsonUnknown;
            } else {
                object += column.Json == TJsonValue::Text ? JsonString(*value) : *value;
            }
        }
        // Each line of the plan is an object on a line of its own, with no array around them, so a
        // reader can take them one at a time.
        out << object << "}\n";
    }
    // Flushing here lets a failed write show in the stream's state by the time the caller looks at
    // it.
    out.flush();
}

std::string ProgressText(const TPlanTally& tally, std::size_t total) {
    // No line break is added; ending or overwriting the line is left to the caller. A tally of 5
    // done, 4 acknowledged and 1 failed out of 12 gives "hotovo 5/12, potvrdilo 4, selhalo 1".
    return "hotovo " + std::to_string(tally.Done) + '/' + std::to_string(total) + ", potvrdilo " +
           std::to_string(tally.Acknowledged) + ", selhalo " + std::to_string(tally.Failed);
}

}  // namespace krt40
