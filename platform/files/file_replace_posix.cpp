// SPDX-License-Identifier: MIT
// Replacing a file in one step on POSIX systems: rename(2), which the folder alone allows.
#include <stdio.h>

#include "platform/files/file_replace.h"

namespace krt40 {

TReplaceCheck CheckReplace(const std::filesystem::path&) {
    return {};
}

bool MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace krt40
