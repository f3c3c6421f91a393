// SPDX-License-Identifier: MIT
// Plain files: where they go, whether they can be replaced there, and replaced in one step by a
// file written beside them.
#include "platform/files/file_place.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "platform/files/durable_file.h"
#include "platform/files/file_create.h"
#include "platform/files/file_identity.h"
#include "platform/files/file_path.h"
#include "platform/files/file_replace.h"

namespace krt40 {

namespace fs = std::filesystem;

TFilePlace PlaceFile(const std::string& path) {
    TFilePlace place{FilePath(path), {}, true, false};
    std::error_code unknown;
    const fs::file_status status = fs::status(place.Target, unknown);
    place.Directory = fs::is_directory(status);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        place.Plain = false;
        return place;
    }
    std::error_code unresolved;
    if (fs::is_symlink(fs::symlink_status(place.Target, unresolved))) {
        const fs::path link = place.Target;
        place.Target = fs::weakly_canonical(link, unresolved);
        if (unresolved) {
            place.Target = link;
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

TPlaceState PreparePlace(TFilePlace& place) {
    const bool made = MakeBeside(place);
    RemoveBeside(place);
    if (!made) {
        return {TPlaceReady::Failed, {}};
    }
    std::error_code unknown;
    if (!fs::exists(place.Target, unknown)) {
        return {};
    }
    TReplaceCheck check = CheckReplace(place.Target);
    switch (check.Hindrance) {
        case TReplaceHindrance::None:
            return {};
        case TReplaceHindrance::Held:
            return {TPlaceReady::Held, std::move(check.Holders)};
        case TReplaceHindrance::ReadOnly:
            return {TPlaceReady::ReadOnly, {}};
        case TReplaceHindrance::Denied:
            break;
    }
    return {TPlaceReady::Failed, {}};
}

bool SameFile(const std::string& first, const std::string& second) {
    return SamePlace(FilePath(first), FilePath(second));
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
    if (!written || !MoveOver(place.Beside, place.Target)) {
        RemoveBeside(place);
        return false;
    }
    place.Beside.clear();
    SyncFolder(place.Target.parent_path());
    return true;
}

}  // namespace krt40
