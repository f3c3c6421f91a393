// SPDX-License-Identifier: MIT
// A path that the programs hold as UTF-8, as the system's file functions take it.
#pragma once

#include <filesystem>
#include <string_view>

namespace krt40 {

// UTF-16 on Windows (text/wide_text.h: a name read from the command line comes back whole), the
// bytes as they are elsewhere. A std::string given to std::filesystem::path directly would be
// taken for the ANSI code page on Windows, and name another file.
std::filesystem::path FilePath(std::string_view text);

}  // namespace krt40
