// SPDX-License-Identifier: MIT
// Where a file that the run writes goes, and how it gets there whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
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

enum class TPlaceReady { Ready, NoReader, Held, ReadOnly, Failed };

struct TPlaceState {
    TPlaceReady Ready = TPlaceReady::Ready;
    // Held: the programs that hold the file, where the system names them.
    std::vector<std::string> Holders;
};

// Before the question. A plain file's folder must take a file beside it, made and removed at
// once, so that a process killed before the writing leaves nothing behind, and a file already
// there must let itself be replaced (file_replace.h); anything else is opened into out now,
// unless it is a named pipe that no one reads, which would keep the open waiting for ever.
TPlaceState PreparePlace(TFilePlace& place, std::ofstream& out);

// How an output of the run names what is wrong with its place; each text is followed by the
// path, Held by the programs that hold the file first, where the system names them.
struct TPlaceFaults {
    std::string_view Directory;
    std::string_view NoReader;
    std::string_view Held;
    std::string_view ReadOnly;
    std::string_view Failed;
};

// Places the output at path and prepares the place (PreparePlace); the fault, in the output's
// own words, or nothing when the place is ready.
std::optional<std::string> PrepareOutputPlace(const std::string& path, TFilePlace& place,
                                              std::ofstream& out, const TPlaceFaults& faults);

// Whether two paths (UTF-8) name one file, as SamePlace (file_identity.h) decides.
bool SameFile(const std::string& first, const std::string& second);

// Closes out, then lets the file beside take the target's place. On any failure the file beside
// is removed and false is given. Either way there is no file beside afterwards.
bool MoveIntoPlace(std::ofstream& out, TFilePlace& place);

}  // namespace krt40
