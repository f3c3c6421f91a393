// SPDX-License-Identifier: MIT
#include "platform/files/file_path.h"

#include <string>
#include <type_traits>

#include "text/wide_text.h"

namespace krt40 {

// Chooses by the path's own character type; outside a template both branches must compile, so
// WideFromUtf8 has to be declared on every system.
std::filesystem::path FilePath(std::string_view text) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
        return std::filesystem::path(WideFromUtf8(text));
    } else {
        return std::filesystem::path(std::string(text));
    }
}

}  // namespace krt40
