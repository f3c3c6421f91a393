// SPDX-License-Identifier: MIT
#include "tools/setip/file_place.h"

#include <system_error>

namespace krt40 {

namespace fs = std::filesystem;

// Works out where a file is to be written and later puts it there: the caller writes to Beside,
// then MoveIntoPlace renames that over Target. For something that exists but is no regular file,
// Beside stays empty and Plain is false, so there is nothing to rename.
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
    // Built from the resolved target, so a link to /data/a.csv gives /data/a.csv.tmp and the
    // rename stays within one directory.
    place.Beside = place.Target;
    place.Beside += ".tmp";
    return place;
}

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code notThere;
    // Recognises hard links too, but cannot succeed unless both files exist; otherwise the
    // resolved paths are compared.
    if (fs::equivalent(first, second, notThere)) {
        return true;
    }
    std::error_code unresolved;
    const fs::path one = fs::weakly_canonical(fs::absolute(first, unresolved), unresolved);
    const fs::path other = fs::weakly_canonical(fs::absolute(second, unresolved), unresolved);
    return !unresolved && one == other;
}

bool MoveIntoPlace(std::ofstream& out, const TFilePlace& place) {
    // Closing writes out what is still buffered, so a full disk shows in fail() before the
    // previous file is replaced.
    out.close();
    std::error_code notMoved;
    if (!out.fail()) {
        fs::rename(place.Beside, place.Target, notMoved);
    }
    if (out.fail() || notMoved) {
        std::error_code notRemoved;
        fs::remove(place.Beside, notRemoved);
        return false;
    }
    return true;
}

}  // namespace krt40
