// SPDX-License-Identifier: MIT
// Plain files replaced in one step by a file written beside them.
#include "platform/files/file_place.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "platform/files/durable_file.h"
#include "platform/files/new_file.h"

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

bool ReplaceWith(TFilePlace& place, std::string_view text) {
    if (!MakeBeside(place)) {
        return false;
    }
    bool written = false;
    // Closed before it takes the target's place or is removed: Windows does neither to an open
    // file.
    if (std::optional<TDurableFile> file = TDurableFile::OpenAppend(place.Beside)) {
        written = file->Append(text) && file->Sync();
        written = file->Close() && written;
    }
    std::error_code notMoved;
    if (written) {
        fs::rename(place.Beside, place.Target, notMoved);
    }
    if (!written || notMoved) {
        RemoveBeside(place);
        return false;
    }
    place.Beside.clear();
    SyncFolder(place.Target.parent_path());
    return true;
}

}  // namespace krt40
