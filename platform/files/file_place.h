// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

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

TFilePlace PlaceFile(const std::string& path);

// Makes a new, empty file beside the target, in its folder, as a hidden name of this run's own;
// false when none could be made.
bool MakeBeside(TFilePlace& place);

// Removes the file beside, if this run still has one.
void RemoveBeside(TFilePlace& place) noexcept;

enum class TPlaceReady { Ready, NoReader, Failed };

// Before the question. A plain file's folder must take a file beside it, made and removed at
// once, so that a process killed before the writing leaves nothing behind; anything else is
// opened into out now, unless it is a named pipe that no one reads, which would keep the open
// waiting for ever.
TPlaceReady PreparePlace(TFilePlace& place, std::ofstream& out);

// How an output of the run names what is wrong with its place; each text is followed by the path.
struct TPlaceFaults {
    std::string_view Directory;
    std::string_view NoReader;
    std::string_view Failed;
};

// Places the output at path and prepares the place (PreparePlace); the fault, in the output's
// own words, or nothing when the place is ready.
std::optional<std::string> PrepareOutputPlace(const std::string& path, TFilePlace& place,
                                              std::ofstream& out, const TPlaceFaults& faults);

// Whether two paths name one file: the same file where both exist, else the same place once
// links and dots are resolved.
bool SameFile(const std::string& first, const std::string& second);

// Closes out, then lets the file beside take the target's place. On any failure the file beside
// is removed and false is given. Either way there is no file beside afterwards.
bool MoveIntoPlace(std::ofstream& out, TFilePlace& place);

}  // namespace krt40
