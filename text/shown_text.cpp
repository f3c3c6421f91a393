// SPDX-License-Identifier: MIT
#include "text/shown_text.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8_decode.h"

namespace krt40 {
namespace {

constexpr std::size_t ShownLength = 40;

}  // namespace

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
        const TUtf8Sequence sequence = Utf8SequenceAt(text, i, TSurrogates::Refused);
        if (!sequence.WellFormed || SteersTerminal(sequence.Point)) {
            shown += '?';
            // Each byte that is not UTF-8 is a '?' of its own.
            i += sequence.WellFormed ? sequence.Length : 1;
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
           IsUtf8Continuation(static_cast<unsigned char>(text[length]))) {
        --length;
    }
    const std::string shown = TerminalSafe(text.substr(0, length));
    return length < text.size() ? shown + "…" : shown;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const TUtf8Sequence sequence = Utf8SequenceAt(text, i, TSurrogates::Refused);
        if (!sequence.WellFormed) {
            return false;
        }
        i += sequence.Length;
    }
    return true;
}

std::size_t ShownWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !IsUtf8Continuation(static_cast<unsigned char>(c));
    }));
}

}  // namespace krt40
