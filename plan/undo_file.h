// SPDX-License-Identifier: MIT
// The undo plan's file: one that runs nothing while the plan runs, the undo plan once it is over.
#pragma once

#include <optional>
#include <string>

#include "platform/files/output_place.h"

namespace krt40 {

// Before the first send a plain file is replaced by a plan that says it is not complete and
// runs nothing, so that nothing of a previous run's undo plan is left; when the run is over,
// the undo plan takes its place in one step, written beside it first. A stream gets the undo
// plan once, at the end, terminal-safe on a terminal.
class TUndoFile {
public:
    explicit TUndoFile(std::string path);
    TUndoFile(const TUndoFile&) = delete;
    TUndoFile& operator=(const TUndoFile&) = delete;

    // Before the question: checks that the file can go where it is to go, and that it is neither
    // the plan (planFile, "-" for standard input, nothing for none) nor the report. Gives the
    // fault, one Czech line.
    std::optional<std::string> Prepare(const std::optional<std::string>& planFile,
                                       const std::optional<std::string>& reportFile);

    // Before the first send; false when the file could not be replaced.
    bool Begin();

    // False when it could not be written whole; a stream waits no longer than patience allows.
    bool Write(const std::string& text, const TStreamPatience& patience = {});

    // How a stream was given up, if it was.
    std::optional<TStreamWrite> GivenUp() const { return Place.GivenUp(); }

private:
    std::string Path;
    TOutputPlace Place;
};

}  // namespace krt40
