// SPDX-License-Identifier: MIT
// Putting a file written beside its place into that place, and what stands in the way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace krt40 {

enum class TReplaceHindrance { None, Held, ReadOnly, Denied };

struct TReplaceCheck {
    TReplaceHindrance Hindrance = TReplaceHindrance::None;
    // The programs that hold the file open, as the system names them; empty where it does not
    // say.
    std::vector<std::string> Holders;
};

// Whether the file at path, which exists, could be replaced by another one now. Windows refuses
// while a program holds the file open without letting it be deleted (as a spreadsheet holds the
// file it shows), while it is read-only, or where the user may not delete it: the file is opened
// as a replace opens it, and released at once. Elsewhere only the folder decides, and it is
// tried by making a file in it.
TReplaceCheck CheckReplace(const std::filesystem::path& path);

// Lets the file at from take the place of to in one step, whatever was at to, and hands the
// change to the disk; false when it could not.
bool MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace krt40
