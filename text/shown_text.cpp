// SPDX-License-Identifier: MIT
#include "text/shown_text.h"

#include <algorithm>
#include <cstdint>

namespace krt40 {
namespace {

constexpr std::size_t ShownLength = 40;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

TUtf8Sequence Utf8SequenceAt(std::string_view text, std::size_t position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    std::uint32_t smallest = 0;
    if (lead < 0x80) {
        return {1, lead};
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
        return {};
    }
    if (text.size() - position < length) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[position + k]);
        if (!IsContinuation(byte)) {
            return {};
        }
        point = (point << 6) | (byte & 0x3F);
    }
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return {};
    }
    return {length, point};
}

bool SteersTerminal(std::uint32_t point) {
    // A terminal takes U+009B as the start of a control sequence just as it takes ESC [.
    const bool control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
    // Embeddings and overrides (U+202A to U+202E) and isolates (U+2066 to U+2069) turn the
    // text that follows them around, so that a line no longer reads as it is.
    const bool bidirectional =
        (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
    return control || bidirectional;
}

std::string TerminalSafe(std::string_view text) {
    std::string shown;
    std::size_t i = 0;
    while (i < text.size()) {
        // A byte that is not UTF-8 may itself be a control on a terminal of another encoding.
        const TUtf8Sequence sequence = Utf8SequenceAt(text, i);
        if (sequence.Length == 0 || SteersTerminal(sequence.Point)) {
            shown += '?';
            i += std::max<std::size_t>(sequence.Length, 1);
        } else {
            shown += text.substr(i, sequence.Length);
            i += sequence.Length;
        }
    }
    return shown;
}

std::string Shown(std::string_view text) {
    std::size_t length = std::min(text.size(), ShownLength);
    // Never cut a UTF-8 sequence in two.
    while (length < text.size() && length > 0 &&
           IsContinuation(static_cast<unsigned char>(text[length]))) {
        --length;
    }
    const std::string shown = TerminalSafe(text.substr(0, length));
    return length < text.size() ? shown + "…" : shown;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = Utf8SequenceAt(text, i).Length;
        if (length == 0) {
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
