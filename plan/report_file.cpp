// SPDX-License-Identifier: MIT
#include "plan/report_file.h"

#include <sstream>
#include <system_error>

#include "plan/plan_report.h"
#include "plan/setip_messages.h"
#include "text/shown_text.h"

namespace krt40 {

namespace fs = std::filesystem;

TReportFile::TReportFile(std::string path, char separator, TReportForm form)
    : Path(std::move(path)), Separator(separator), Form(form) {}

TReportFile::~TReportFile() {
    if (Out.is_open()) {
        Out.close();
    }
    RemoveBeside(Place);
}

std::optional<std::string> TReportFile::Prepare(const std::string& planFile) {
    if (planFile != "-" && SameFile(planFile, Path)) {
        return "Zpráva by přepsala plán: " + Shown(Path);
    }
    return PrepareOutputPlace(Path, Place, Out,
                              {.Directory = "Zpráva nemůže být složka: ",
                               .NoReader = "Zpráva by šla do roury, kterou nikdo nečte: ",
                               .Held = "Zprávu nelze nahradit, soubor drží otevřený jiný program",
                               .ReadOnly = "Zprávu nelze nahradit, soubor je jen pro čtení: ",
                               .Failed = MsgReportFailed});
}

void TReportFile::AddRow(const TPlanLine& line, const TLineResult& result) {
    if (!Place.Plain || Failed) {
        return;
    }
    const std::string row = CsvRow(Separator, line, result, TCsvFields::Raw, Form);
    if (Replaced) {
        Out << row << std::flush;
        if (Out.fail()) {
            // A full disk may have taken part of the row: the report ends with the last whole
            // one.
            Failed = true;
            Out.close();
            std::error_code notCut;
            fs::resize_file(Place.Target, Whole, notCut);
        } else {
            Whole += row.size();
        }
        return;
    }
    // The file beside is closed before it takes the report's place: Windows moves no open file.
    const std::string header = CsvHeader(Separator, Form);
    if (!MakeBeside(Place)) {
        Failed = true;
        return;
    }
    Out.open(Place.Beside, std::ios::binary | std::ios::trunc);
    Out << header << row;
    if (!MoveIntoPlace(Out, Place)) {
        Failed = true;
        return;
    }
    Replaced = true;
    Whole = header.size() + row.size();
    Out.clear();
    Out.open(Place.Target, std::ios::binary | std::ios::app);
    Failed = Out.fail();
}

bool TReportFile::Finish(const std::vector<TPlanLine>& lines,
                         const std::vector<TLineResult>& results) {
    std::ostringstream text;
    WriteCsvReport(text, Separator, lines, results, TCsvFields::Raw, Form);
    if (!Place.Plain) {
        Out << text.str();
        Out.close();
        return !Out.fail();
    }
    return WriteWhole(text.str());
}

// Rows that could not be appended are in the whole report, should it be written after all.
bool TReportFile::WriteWhole(const std::string& text) {
    if (Out.is_open()) {
        Out.close();
    }
    Out.clear();
    if (Place.Beside.empty() && !MakeBeside(Place)) {
        return false;
    }
    Out.open(Place.Beside, std::ios::binary | std::ios::trunc);
    Out << text;
    return MoveIntoPlace(Out, Place);
}

}  // namespace krt40
