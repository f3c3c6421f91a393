// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace krt40 {

// Where a file that the run writes really goes. A plain file (or one not there yet) is written
// beside its place first and then takes it in one step, so that a killed process leaves the
// previous file whole; a link stays a link, its target is what is replaced. Anything else (a
// pipe, a device) is written where it is.
struct TFilePlace {
    std::filesystem::path Target;
    std::filesystem::path Beside;
    bool Plain = true;
    bool Directory = false;
};

TFilePlace PlaceFile(const std::string& path);

// Whether two paths name one file: the same file where both exist, else the same place once
// links and dots are resolved.
bool SameFile(const std::string& first, const std::string& second);

// Closes out, then lets the file beside take the target's place. On any failure the file beside
// is removed and false is given.
bool MoveIntoPlace(std::ofstream& out, const TFilePlace& place);

}  // namespace krt40
