// SPDX-License-Identifier: MIT
// The CSV report's file, written as each line ends so that a killed run leaves it whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_report.h"
#include "plan/plan_run.h"
#include "platform/files/file_place.h"

namespace krt40 {

// The CSV report of a plan, kept so that it outlives the process. Rows are first written to a
// file beside the report; as the first line ends, that file (header and row) takes the
// report's place, and each later row is appended and handed to the system as its line ends, so
// that even a killed process leaves a header and a whole row for every line that ended. A
// previous report stays until then. At the end the report is written again, in plan order,
// beside it, and takes its place in one step. A report that is no plain file (a pipe, a device)
// is written once, at the end.
class TReportFile {
public:
    TReportFile(std::string path, char separator, TReportForm form = TReportForm::Plain);
    ~TReportFile();
    TReportFile(const TReportFile&) = delete;
    TReportFile& operator=(const TReportFile&) = delete;

    // Before the question: checks that the report can go where it is to go, and that it is not
    // the plan itself (planFile, "-" for standard input). Gives the fault, one Czech line.
    std::optional<std::string> Prepare(const std::string& planFile);

    // As a line ends: its row.
    void AddRow(const TPlanLine& line, const TLineResult& result);

    // At the end: the whole report in plan order. False when any of it could not be written.
    bool Finish(const std::vector<TPlanLine>& lines, const std::vector<TLineResult>& results);

private:
    bool WriteWhole(const std::string& text);

    std::string Path;
    char Separator;
    TReportForm Form;
    TFilePlace Place;
    bool Replaced = false;
    bool Failed = false;
    // The length of the header and the rows wholly appended so far.
    std::uintmax_t Whole = 0;
    std::ofstream Out;
};

}  // namespace krt40
