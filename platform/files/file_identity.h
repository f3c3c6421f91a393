// SPDX-License-Identifier: MIT
// Whether two paths name one file, as the system decides it.
#pragma once

#include <filesystem>

namespace krt40 {

// The same file where both exist, whatever links, hard links or spellings lead there. Where one
// does not exist yet, the same place: the nearest folder above each that exists is the same
// folder, and the names below it are the ones the system takes for the same (on Windows
// whatever their case, and with trailing dots and spaces dropped, as Windows drops them).
bool SamePlace(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace krt40
