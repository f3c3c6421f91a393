// SPDX-License-Identifier: MIT
#include "tools/setip/report_file.h"

#include <sstream>
#include <system_error>

#include "tools/setip/plan_report.h"
#include "tools/setip/setip_messages.h"
#include "tools/setip/shown_text.h"

namespace krt40 {

namespace fs = std::filesystem;

TReportFile::TReportFile(std::string path, char separator)
    : Path(std::move(path)), Separator(separator), Target(Path) {}

TReportFile::~TReportFile() {
    if (Out.is_open()) {
        Out.close();
    }
    RemoveBeside();
}

std::optional<std::string> TReportFile::Prepare(const std::string& planFile) {
    std::error_code notThere;
    if (planFile != "-" && fs::equivalent(planFile, Path, notThere)) {
        return "Zpráva by přepsala plán: " + Shown(Path);
    }
    std::error_code unknown;
    const fs::file_status status = fs::status(Path, unknown);
    if (fs::is_directory(status)) {
        return "Zpráva nemůže být složka: " + Shown(Path);
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        Plain = false;
        Out.open(Path, std::ios::binary);
    } else {
        // A link stays a link: the report takes the place of the file it points to.
        std::error_code unresolved;
        if (fs::is_symlink(fs::symlink_status(Path, unresolved))) {
            Target = fs::weakly_canonical(Path, unresolved);
            if (unresolved) {
                Target = Path;
            }
        }
        Beside = Target;
        Beside += ".tmp";
        Out.open(Beside, std::ios::binary | std::ios::trunc);
    }
    if (!Out) {
        return std::string(MsgReportFailed) + Shown(Path);
    }
    return std::nullopt;
}

void TReportFile::AddRow(const TPlanLine& line, const TLineResult& result) {
    if (!Plain || Failed) {
        return;
    }
    const std::string row = CsvRow(Separator, line, result);
    if (Replaced) {
        Out << row << std::flush;
        if (Out.fail()) {
            // A full disk may have taken part of the row: the report ends with the last whole
            // one.
            Failed = true;
            Out.close();
            std::error_code notCut;
            fs::resize_file(Target, Whole, notCut);
        } else {
            Whole += row.size();
        }
        return;
    }
    // The file beside is closed before it takes the report's place: Windows moves no open file.
    const std::string header = CsvHeader(Separator);
    Out << header << row;
    Out.close();
    std::error_code notMoved;
    if (!Out.fail()) {
        fs::rename(Beside, Target, notMoved);
    }
    if (Out.fail() || notMoved) {
        Failed = true;
        RemoveBeside();
        return;
    }
    Replaced = true;
    Whole = header.size() + row.size();
    Out.clear();
    Out.open(Target, std::ios::binary | std::ios::app);
    Failed = Out.fail();
}

bool TReportFile::Finish(const std::vector<TPlanLine>& lines,
                         const std::vector<TLineResult>& results) {
    std::ostringstream text;
    WriteCsvReport(text, Separator, lines, results);
    if (!Plain) {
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
    Out.open(Beside, std::ios::binary | std::ios::trunc);
    Out << text;
    Out.close();
    std::error_code notMoved;
    if (!Out.fail()) {
        fs::rename(Beside, Target, notMoved);
    }
    if (Out.fail() || notMoved) {
        RemoveBeside();
        return false;
    }
    Beside.clear();
    return true;
}

void TReportFile::RemoveBeside() noexcept {
    if (!Beside.empty()) {
        std::error_code notRemoved;
        fs::remove(Beside, notRemoved);
    }
}

}  // namespace krt40
