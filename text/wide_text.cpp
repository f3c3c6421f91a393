// SPDX-License-Identifier: MIT
#include "text/wide_text.h"

#include <cstdint>

#include "text/utf8_decode.h"

namespace krt40 {
namespace {

// Converts between UTF-8 and UTF-16 one code point at a time. A point above U+FFFF is four bytes
// on one side and a surrogate pair on the other. A surrogate without its pair passes through as a
// point of its own, three bytes long, so UTF-16 of any content survives the way to UTF-8 and back.
bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Does not refuse surrogates: they fall in the three-byte branch, which is what keeps an unpaired
// one.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

TWideText WideFromUtf8(std::string_view text) {
    TWideText wide;
    // Enough for any input: one to three bytes give at most one unit, and four give two.
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Surrogates are taken as they come, for the names that Utf8FromWide kept whole; a
        // sequence that breaks off is U+FFFD for the longest start of it.
        const TUtf8Sequence decoded = Utf8SequenceAt(text, i, TSurrogates::Taken);
        i += decoded.Length;
        if (decoded.Point < 0x10000) {
            wide += static_cast<TWideChar>(decoded.Point);
        } else {
            const std::uint32_t above = decoded.Point - 0x10000;
            // For U+1F600, above is 0xF600: the high ten bits, 0x3D, give D83D and the low ten,
            // 0x200, give DE00.
            wide += static_cast<TWideChar>(0xD800 + (above >> 10));
            wide += static_cast<TWideChar>(0xDC00 + (above & 0x3FF));
        }
    }
    return wide;
}

std::string Utf8FromWide(TWideView text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
        if (IsHighSurrogate(unit) && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(text[i + 1]));
            if (IsLowSurrogate(next)) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                // The pair used two units; the loop's own step passes only one.
                ++i;
                continue;
            }
        }
        // A high surrogate at the end, or before anything but a low one, also lands here, and the
        // unit after it is then read on its own.
        AppendUtf8(out, unit);
    }
    return out;
}

}  // namespace krt40
