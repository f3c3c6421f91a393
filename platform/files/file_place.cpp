// SPDX-License-Identifier: MIT
#include "platform/files/file_place.h"

#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "platform/files/file_identity.h"
#include "platform/files/file_path.h"
#include "platform/files/file_replace.h"
#include "platform/files/new_file.h"
#include "text/shown_text.h"

namespace krt40 {

namespace fs = std::filesystem;

namespace {

// " (A, B)", the programs as the system names them, or nothing when it does not say.
std::string HoldersShown(const std::vector<std::string>& holders) {
    std::string shown;
    for (const std::string& holder : holders) {
        shown += (shown.empty() ? " (" : ", ") + Shown(holder);
    }
    return shown.empty() ? shown : shown + ")";
}

}  // namespace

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

TPlaceState PreparePlace(TFilePlace& place, std::ofstream& out) {
    if (place.Plain) {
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
    const TPipeWriterHold hold(place.Target);
    if (hold.NoReader()) {
        return {TPlaceReady::NoReader, {}};
    }
    out.open(place.Target, std::ios::binary | std::ios::trunc);
    return {out.is_open() && out.good() ? TPlaceReady::Ready : TPlaceReady::Failed, {}};
}

bool SameFile(const std::string& first, const std::string& second) {
    return SamePlace(FilePath(first), FilePath(second));
}

bool MoveIntoPlace(std::ofstream& out, TFilePlace& place) {
    out.close();
    if (out.fail() || !MoveOver(place.Beside, place.Target)) {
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
    const TPlaceState state = PreparePlace(place, out);
    switch (state.Ready) {
        case TPlaceReady::Ready:
            return std::nullopt;
        case TPlaceReady::NoReader:
            return std::string(faults.NoReader) + Shown(path);
        case TPlaceReady::Held:
            return std::string(faults.Held) + HoldersShown(state.Holders) + ": " + Shown(path);
        case TPlaceReady::ReadOnly:
            return std::string(faults.ReadOnly) + Shown(path);
        case TPlaceReady::Failed:
            break;
    }
    return std::string(faults.Failed) + Shown(path);
}

}  // namespace krt40
