// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace krt40 {

// A text the user gave, cut short so that a message stays one readable line, and with control
// characters (C0, DEL, C1) and bytes that are not UTF-8 replaced by '?', so that it cannot steer
// the terminal.
std::string Shown(std::string_view text);

// The whole text with those characters and bytes replaced by '?', for data shown on a terminal.
std::string TerminalSafe(std::string_view text);

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// How many characters a terminal shows for a UTF-8 text, for lining up columns.
std::size_t ShownWidth(std::string_view text);

}  // namespace krt40
