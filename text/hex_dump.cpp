// SPDX-License-Identifier: MIT
#include "text/hex_dump.h"

#include <algorithm>
#include <string_view>

namespace krt40 {
namespace {

// Writes the bytes row by row and compares each full row with the sixteen bytes before it, so that
// a run of equal rows shrinks to one marker. Offsets come from the position in the data, so they
// stay right after a skipped run.
void AppendHex(std::string& text, std::size_t value, int digits) {
    constexpr std::string_view HexDigits = "0123456789abcdef";
    // Highest digit first: four digits take shifts 12, 8, 4 and 0, so 0x1a0 is written 01a0.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        text += HexDigits[(value >> shift) & 0xF];
    }
}

}  // namespace

std::string HexDump(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t RowLength = 16;
    std::string text;
    bool skipping = false;
    for (std::size_t row = 0; row < bytes.size(); row += RowLength) {
        const auto line = bytes.subspan(row, std::min(RowLength, bytes.size() - row));
        // A short last row is never folded, even when its bytes repeat.
        const bool repeats =
            row >= RowLength && line.size() == RowLength &&
            std::equal(line.begin(), line.end(), bytes.subspan(row - RowLength).begin());
        if (repeats) {
            if (!skipping) {
                text += "  *\n";
            }
            skipping = true;
            continue;
        }
        skipping = false;
        text += "  ";
        AppendHex(text, row, 4);
        text += ':';
        for (const std::uint8_t value : line) {
            text += ' ';
            AppendHex(text, value, 2);
        }
        text += '\n';
    }
    return text;
}

}  // namespace krt40
