// SPDX-License-Identifier: MIT
// The report written row by row as the lines go out and end, and whole at the end.
#include "plan/report_file.h"

#include <utility>

#include "plan/setip_messages.h"

namespace krt40 {

TReportFile::TReportFile(std::string path, char separator, TReportForm form)
    : Path(std::move(path)), Separator(separator), Form(form) {}

std::optional<std::string> TReportFile::Prepare(const std::string& planFile) {
    return Place.Prepare(Path, planFile,
                         {.Directory = "Zpráva nemůže být složka: ",
                          .NoReader = "Zpráva by šla do roury, kterou nikdo nečte: ",
                          .Plan = "Zpráva by přepsala plán: ",
                          .StandardInput = "Zpráva nemůže jít na standardní vstup: ",
                          .Held = "Zprávu nelze nahradit, soubor drží otevřený jiný program",
                          .ReadOnly = "Zprávu nelze nahradit, soubor je jen pro čtení: ",
                          .Failed = MsgReportFailed});
}

std::string TReportFile::Row(const TPlanLine& line, const TLineResult& result) const {
    // HoldsOwnRow compares whole row texts, so the rows written and the rows compared must both be
    // made here, with the same separator, form and terminal handling.
    return CsvRow(Separator, line, result,
                  Place.IsTerminal() ? TCsvFields::TerminalSafe : TCsvFields::Raw, Form);
}

bool TReportFile::HoldsOwnRow(const TPlanLine& line, const TLineResult& result) const {
    const auto last = Last.find(line.LineNumber);
    // The text is compared, not the result, so a change that shows in no column of this Form does
    // not make the row out of date.
    return last != Last.end() && last->second == Row(line, result);
}

bool TReportFile::Put(const std::string& text) {
    // The first failure sticks: later rows are refused without another try, until Begin on a file
    // or a whole report clears it.
    if (Failed) {
        return false;
    }
    if (Place.IsStream()) {
        Failed = Place.Write(text, Patience) != TStreamWrite::Whole;
    } else {
        // Rows is empty before Begin and after CloseRows, and a row put then counts as a failure.
        Failed = !Rows || !Rows->Append(text);
    }
    return !Failed;
}

void TReportFile::CloseRows() {
    if (Rows) {
        // The report is written whole after this, so a failed sync of the rows costs nothing.
        static_cast<void>(Rows->Close());
        // The count is taken after Close, so that a sync made in closing is included, and before
        // the reset, so that Syncs() never drops.
        SyncsBefore += Rows->Syncs();
        Rows.reset();
    }
}

bool TReportFile::Begin(TStreamPatience patience) {
    // The patience has to be in place first, since the header is already written to a stream with
    // it.
    Patience = std::move(patience);
    const std::string header = CsvHeader(Separator, Form);
    Last.clear();
    if (Place.IsStream()) {
        return Put(header);
    }
    std::optional<TDurableFile> file;
    // The header replaces the old content before the file is opened for appending; if either step
    // fails, Rows stays empty and Begin reports it.
    if (Place.Replace(header)) {
        file = Place.OpenAppend();
    }
    if (file) {
        Rows.emplace(std::move(*file));
    }
    Failed = !Rows;
    return !Failed;
}

bool TReportFile::Sending(const TPlanLine& line) {
    TLineResult sending;
    sending.Outcome = TLineOutcome::Sending;
    sending.Message = SendingMessage(line.Device);
    std::string row = Row(line, sending);
    if (!Put(row)) {
        return false;
    }
    // Last takes only rows that were really written. Until AddRow replaces this one, LinesMissing
    // names the line as lacking its own row.
    Last[line.LineNumber] = std::move(row);
    return true;
}

void TReportFile::AddRow(const TPlanLine& line, const TLineResult& result) {
    std::string row = Row(line, result);
    if (Put(row)) {
        Last[line.LineNumber] = std::move(row);
    }
}

bool TReportFile::Finish(const std::vector<TPlanLine>& lines,
                         const std::vector<TLineResult>& results) {
    if (Place.IsStream()) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!HoldsOwnRow(lines[i], results[i])) {
                AddRow(lines[i], results[i]);
            }
        }
        return !Failed;
    }
    CloseRows();
    std::string text = CsvHeader(Separator, Form);
    std::map<std::size_t, std::string> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // One string goes both into the text and into the map, so Last will match what the file
        // holds.
        text += rows[lines[i].LineNumber] = Row(lines[i], results[i]);
    }
    // Rows that could not be appended are in the whole report, should it be written after all.
    if (!Place.WriteWhole(text, Patience)) {
        // Last still describes the appended rows here, so LinesMissing then answers for those and
        // not for the report that failed.
        return false;
    }
    Last = std::move(rows);
    Failed = false;
    return true;
}

std::vector<std::size_t> TReportFile::LinesMissing(const std::vector<TPlanLine>& lines,
                                                   const std::vector<TLineResult>& results) const {
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!HoldsOwnRow(lines[i], results[i])) {
            missing.push_back(lines[i].LineNumber);
        }
    }
    return missing;
}

}  // namespace krt40
