// SPDX-License-Identifier: MIT
// Files created new, never over another, and the process number that names them.
#pragma once

#include <filesystem>

namespace krt40 {

// Creates path as a new, empty file; false when anything is there already or it cannot be
// created. Nothing that was there is touched.
bool CreateNewFile(const std::filesystem::path& path);

// This process's number, to tell its files from another run's.
unsigned long ProcessNumber();

}  // namespace krt40
