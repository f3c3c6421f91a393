// SPDX-License-Identifier: MIT
// Where a plain file that the run writes really goes, whether it can be replaced there, and how
// it is replaced there in one step.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace krt40 {

// Where a file that the run writes really goes. A plain file (or one not there yet) is written
// beside its place first and then takes it in one step, so that a killed process leaves the
// previous file whole; a link stays a link, its target is what is replaced. Anything else (a
// pipe, a device) is written where it is. The file beside is one this run made new, under a name
// of its own, so that no other file is ever written over or removed in its stead.
struct TFilePlace {
    std::filesystem::path Target;
    // Empty while there is no file beside.
    std::filesystem::path Beside;
    bool Plain = true;
    bool Directory = false;
};

// The path is UTF-8, as the program holds every text.
TFilePlace PlaceFile(const std::string& path);

// Makes a new, empty file beside the target, in its folder, as a hidden name of this run's own;
// false when none could be made.
bool MakeBeside(TFilePlace& place);

// Removes the file beside, if this run still has one.
void RemoveBeside(TFilePlace& place) noexcept;

enum class TPlaceReady { Ready, Held, ReadOnly, Failed };

struct TPlaceState {
    TPlaceReady Ready = TPlaceReady::Ready;
    // Held: the programs that hold the file, where the system names them.
    std::vector<std::string> Holders;
};

// Before the question, for a plain file: its folder must take a file beside it, made and removed
// at once, so that a process killed before the writing leaves nothing behind, and a file already
// there must let itself be replaced (file_replace.h).
TPlaceState PreparePlace(TFilePlace& place);

// Writes the text to a new file beside the target, hands it to the disk and lets it take the
// target's place. On any failure the target is as it was, nothing is left beside and false is
// given.
bool ReplaceWith(TFilePlace& place, std::string_view text);

// Whether two paths (UTF-8) name one file, as SamePlace (file_identity.h) decides.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace krt40
