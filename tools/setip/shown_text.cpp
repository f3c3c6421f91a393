// SPDX-License-Identifier: MIT
#include "tools/setip/shown_text.h"

#include <algorithm>
#include <cstdint>

namespace krt40 {
namespace {

// Makes text of unknown content fit for messages and checks its encoding. Shown shortens a string
// and masks control characters, IsValidUtf8 strictly decodes a whole string, and ShownWidth counts
// characters instead of bytes. They share one test, for the continuation bytes (10xxxxxx) that
// follow a UTF-8 lead byte.
constexpr std::size_t ShownLength = 40;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string Shown(std::string_view text) {
    std::size_t length = std::min(text.size(), ShownLength);
    // Never cut a UTF-8 sequence in two.
    while (length < text.size() && length > 0 &&
           IsContinuation(static_cast<unsigned char>(text[length]))) {
        // With a two-byte character at bytes 39 and 40, text[40] is a continuation, so the cut
        // moves from 40 to 39 and drops the character whole.
        --length;
    }
    std::string shown(text.substr(0, length));
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return length < text.size() ? shown + "…" : shown;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        std::uint32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        // Subtracting from the size keeps text[i + k] below in bounds for a sequence cut off at
        // the end.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (!IsContinuation(byte)) {
                return false;
            }
            point = (point << 6) | (byte & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates, and values past
        // Unicode's end (F4 90 80 80 gives 0x110000).
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::size_t ShownWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !IsContinuation(static_cast<unsigned char>(c));
    }));
}

}  // namespace krt40
