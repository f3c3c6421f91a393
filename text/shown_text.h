// SPDX-License-Identifier: MIT
// Texts made safe to show: cut short, with control characters and bad UTF-8 replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace krt40 {

// A text the user gave, cut short so that a message stays one readable line, and with the
// characters that steer a terminal (below) and bytes that are not UTF-8 replaced by '?', so that
// it cannot steer the terminal.
std::string Shown(std::string_view text);

// The whole text with those characters and bytes replaced by '?', for data shown on a terminal.
std::string TerminalSafe(std::string_view text);

// Whether a character steers the terminal rather than showing: the controls C0, DEL and C1, and
// the bidirectional embeddings, overrides and isolates, which reorder the text after them.
bool SteersTerminal(std::uint32_t point);

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// How many characters a terminal shows for a UTF-8 text, for lining up columns.
std::size_t ShownWidth(std::string_view text);

}  // namespace krt40
