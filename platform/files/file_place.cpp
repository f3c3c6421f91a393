// SPDX-License-Identifier: MIT
#include "platform/files/file_place.h"

#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "platform/files/new_file.h"
#include "text/shown_text.h"

namespace krt40 {

namespace fs = std::filesystem;

TFilePlace PlaceFile(const std::string& path) {
    TFilePlace place{path, {}, true, false};
    std::error_code unknown;
    const fs::file_status status = fs::status(path, unknown);
    place.Directory = fs::is_directory(status);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        place.Plain = false;
        return place;
    }
    std::error_code unresolved;
    if (fs::is_symlink(fs::symlink_status(path, unresolved))) {
        place.Target = fs::weakly_canonical(path, unresolved);
        if (unresolved) {
            place.Target = path;
        }
    }
    return place;
}

bool MakeBeside(TFilePlace& place) {
    // Names taken by chance are tried again; a folder that takes no file fails each time.
    constexpr int Tries = 16;
    std::random_device seed;
    std::mt19937_64 random(static_cast<std::uint64_t>(seed()) << 32 | seed());
    // Built as a path, so that a name outside ASCII stays as it is on Windows too.
    fs::path stem = place.Target.parent_path() / ".";
    stem += place.Target.filename();
    stem += ".";
    stem += std::to_string(ProcessNumber());
    stem += ".";
    for (int i = 0; i < Tries; ++i) {
        fs::path beside = stem;
        beside += std::to_string(random());
        beside += ".tmp";
        if (CreateNewFile(beside)) {
            place.Beside = beside;
            return true;
        }
    }
    return false;
}

void RemoveBeside(TFilePlace& place) noexcept {
    if (!place.Beside.empty()) {
        std::error_code notRemoved;
        fs::remove(place.Beside, notRemoved);
        place.Beside.clear();
    }
}

TPlaceReady PreparePlace(TFilePlace& place, std::ofstream& out) {
    if (place.Plain) {
        const bool made = MakeBeside(place);
        RemoveBeside(place);
        return made ? TPlaceReady::Ready : TPlaceReady::Failed;
    }
    const TPipeWriterHold hold(place.Target);
    if (hold.NoReader()) {
        return TPlaceReady::NoReader;
    }
    out.open(place.Target, std::ios::binary | std::ios::trunc);
    return out.is_open() && out.good() ? TPlaceReady::Ready : TPlaceReady::Failed;
}

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code notThere;
    if (fs::equivalent(first, second, notThere)) {
        return true;
    }
    std::error_code unresolved;
    const fs::path one = fs::weakly_canonical(fs::absolute(first, unresolved), unresolved);
    const fs::path other = fs::weakly_canonical(fs::absolute(second, unresolved), unresolved);
    return !unresolved && one == other;
}

bool MoveIntoPlace(std::ofstream& out, TFilePlace& place) {
    out.close();
    std::error_code notMoved;
    if (!out.fail()) {
        fs::rename(place.Beside, place.Target, notMoved);
    }
    if (out.fail() || notMoved) {
        RemoveBeside(place);
        return false;
    }
    place.Beside.clear();
    return true;
}

std::optional<std::string> PrepareOutputPlace(const std::string& path, TFilePlace& place,
                                              std::ofstream& out, const TPlaceFaults& faults) {
    place = PlaceFile(path);
    if (place.Directory) {
        return std::string(faults.Directory) + Shown(path);
    }
    switch (PreparePlace(place, out)) {
        case TPlaceReady::Ready:
            return std::nullopt;
        case TPlaceReady::NoReader:
            return std::string(faults.NoReader) + Shown(path);
        case TPlaceReady::Failed:
            break;
    }
    return std::string(faults.Failed) + Shown(path);
}

}  // namespace krt40
