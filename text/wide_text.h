// SPDX-License-Identifier: MIT
// Texts and file names between the programs' UTF-8 and the UTF-16 that Windows' functions take.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace krt40 {

// A UTF-16 code unit: wchar_t on Windows, where the W functions take it, char16_t elsewhere, so
// that the conversions are tested on every system.
using TWideChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;
using TWideText = std::basic_string<TWideChar>;
using TWideView = std::basic_string_view<TWideChar>;

// UTF-8 to UTF-16. A surrogate that Utf8FromWide kept alone comes back as it was; any other
// bytes that are not UTF-8 become U+FFFD, one for each maximal part of a sequence.
TWideText WideFromUtf8(std::string_view text);

// UTF-16 to UTF-8. A surrogate without its pair, which Windows allows in a file name, is kept
// as the three bytes UTF-8 would give its number (as WTF-8 does), so that the name comes back
// whole and names no other file; shown on a terminal, those bytes become '?'.
std::string Utf8FromWide(TWideView text);

}  // namespace krt40
