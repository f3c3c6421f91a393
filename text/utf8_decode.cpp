// SPDX-License-Identifier: MIT
#include "text/utf8_decode.h"

namespace krt40 {

// Reads one sequence from its lead byte, which settles the length and the range of the second
// byte; the bytes after that need only be continuations. Length is at least 1 on every path, so a
// caller that steps by it always moves on.
bool IsUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

TUtf8Sequence Utf8SequenceAt(std::string_view text, std::size_t position, TSurrogates surrogates) {
    constexpr std::uint32_t Replacement = 0xFFFD;
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        return {1, lead, true};
    }
    std::size_t length = 0;
    std::uint32_t point = 0;
    // The range of the second byte, which rules out overlong forms, points past U+10FFFF and,
    // when they are refused, surrogates.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        // E0 80 80 would be an overlong U+0000, so E0 needs A0 or more next.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED && surrogates == TSurrogates::Refused ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Stray continuation bytes, C0, C1 and F5 upwards begin nothing; the defaults make each a
        // bad sequence of one byte.
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (position + k == text.size()) {
            return {k, Replacement, false};
        }
        const auto byte = static_cast<unsigned char>(text[position + k]);
        const bool fits = k == 1 ? byte >= low && byte <= high : IsUtf8Continuation(byte);
        if (!fits) {
            // The byte that does not fit is not counted, so it can begin the next sequence: E2 82
            // 41 gives length 2, and 41 is then read as a letter.
            return {k, Replacement, false};
        }
        // For E2 82 AC, point goes from 2 to 0x82 to 0x20AC.
        point = (point << 6) | (byte & 0x3F);
    }
    return {length, point, true};
}

}  // namespace krt40
