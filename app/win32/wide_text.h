// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace krt40 {

// Our texts are UTF-8; Windows takes UTF-16. Invalid sequences become U+FFFD either way.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace krt40
