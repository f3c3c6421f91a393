// SPDX-License-Identifier: MIT
// Whether two paths name one file: names are bytes here, compared as they are.
#include <system_error>

#include "platform/files/file_identity.h"

namespace krt40 {

namespace fs = std::filesystem;

bool SamePlace(const fs::path& first, const fs::path& second) {
    std::error_code notThere;
    if (fs::equivalent(first, second, notThere)) {
        return true;
    }
    std::error_code unresolved;
    const fs::path one = fs::weakly_canonical(fs::absolute(first, unresolved), unresolved);
    const fs::path other = fs::weakly_canonical(fs::absolute(second, unresolved), unresolved);
    return !unresolved && one == other;
}

}  // namespace krt40
