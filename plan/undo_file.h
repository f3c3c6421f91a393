// SPDX-License-Identifier: MIT
// The undo plan's file, written whole once the run is over.
#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "platform/files/file_place.h"

namespace krt40 {

// The undo plan's file. Written once, when the run is over, beside its place first, so that a
// killed process leaves the previous file whole.
class TUndoFile {
public:
    explicit TUndoFile(std::string path);
    ~TUndoFile();
    TUndoFile(const TUndoFile&) = delete;
    TUndoFile& operator=(const TUndoFile&) = delete;

    // Before the question: checks that the file can go where it is to go, and that it is neither
    // the plan (planFile, "-" for standard input) nor the report. Gives the fault, one Czech line.
    std::optional<std::string> Prepare(const std::string& planFile,
                                       const std::optional<std::string>& reportFile);

    // False when it could not be written whole.
    bool Write(const std::string& text);

private:
    std::string Path;
    TFilePlace Place;
    std::ofstream Out;
};

}  // namespace krt40
