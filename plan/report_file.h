// SPDX-License-Identifier: MIT
// The CSV report of a plan as the run writes it: a record of every line before its first
// request leaves, each line's own row as it ends, the whole report in plan order at the end.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_file.h"
#include "plan/plan_run.h"
#include "plan/report_format.h"
#include "platform/files/output_place.h"
#include "platform/files/synced_append.h"

namespace krt40 {

// Before the first send of the run the report takes its place with its header alone, so that
// nothing of a previous report is left. Before a line's first request leaves, a row saying that
// it is being sent (result `sending`) is appended, and the line's own row follows as it ends, so
// that a later row of a line stands for its earlier ones. Each row is in the system before the
// call returns, so that even a killed process leaves a row for every line that may have reached
// its device; the disk gets the rows behind the writer, many in one sync. At the end the report
// is written again, in plan order, one row a line, beside it, and takes its place in one step.
// A stream (a pipe, a terminal, a standard stream) gets the same rows in order, and at the end
// the row of each line whose last row there is not its own yet (one not attempted, or changed
// by the check after the exchanges); a terminal gets them terminal-safe.
class TReportFile {
public:
    TReportFile(std::string path, char separator, TReportForm form = TReportForm::Plain);
    TReportFile(const TReportFile&) = delete;
    TReportFile& operator=(const TReportFile&) = delete;

    // Before the question: checks that the report can go where it is to go, and that it is not
    // the plan itself (planFile, "-" for standard input). Gives the fault, one Czech line.
    std::optional<std::string> Prepare(const std::string& planFile);

    // Before the first send: false when the report could not take its place, or a stream its
    // header. A stream waits for no row longer than patience allows, from here to the end.
    bool Begin(TStreamPatience patience = {});

    // Before the line's first request: false when its row could not be written, and then the
    // line must not be sent.
    bool Sending(const TPlanLine& line);

    // As a line ends: its row.
    void AddRow(const TPlanLine& line, const TLineResult& result);

    // At the end: the whole report. False when any of it could not be written.
    bool Finish(const std::vector<TPlanLine>& lines, const std::vector<TLineResult>& results);

    // The lines, by number, whose own rows the report does not hold.
    std::vector<std::size_t> LinesMissing(const std::vector<TPlanLine>& lines,
                                          const std::vector<TLineResult>& results) const;

    // How a stream was given up, if it was: a request to end the program, or no reader.
    std::optional<TStreamWrite> GivenUp() const { return Place.GivenUp(); }

    // How many times the rows were handed to the disk so far.
    std::size_t Syncs() const { return SyncsBefore + (Rows ? Rows->Syncs() : 0); }

private:
    std::string Row(const TPlanLine& line, const TLineResult& result) const;
    // Whether the line's last row in the report is the one of this result.
    bool HoldsOwnRow(const TPlanLine& line, const TLineResult& result) const;
    // The text after what the report holds; false, and nothing more from then on, when it
    // could not be written.
    bool Put(const std::string& text);
    void CloseRows();

    std::string Path;
    char Separator;
    TReportForm Form;
    TStreamPatience Patience;
    TOutputPlace Place;
    std::optional<TSyncedAppend> Rows;
    std::size_t SyncsBefore = 0;
    bool Failed = false;
    // The last row each line has in the report, by line number.
    std::map<std::size_t, std::string> Last;
};

}  // namespace krt40
