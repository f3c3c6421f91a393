// SPDX-License-Identifier: MIT
// A path in UTF-8, as the programs take names, whatever the system holds paths in.
#pragma once

#include <filesystem>
#include <string>

namespace krt40::test {

inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace krt40::test
