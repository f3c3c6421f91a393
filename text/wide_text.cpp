// SPDX-License-Identifier: MIT
#include "text/wide_text.h"

#include <cstdint>

namespace krt40 {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

struct TDecoded {
    char32_t Point = Replacement;
    // At least 1: a byte that begins no sequence is one U+FFFD.
    std::size_t Length = 1;
};

// The sequence at position, or U+FFFD for the longest start of one that breaks off (as Unicode
// recommends). Surrogates are taken as they come, for the names that Utf8FromWide kept whole.
TDecoded DecodeAt(std::string_view text, std::size_t position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t point = 0;
    // The range of the second byte, which rules out overlong forms and points past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (position + k == text.size()) {
            return {Replacement, k};
        }
        const auto byte = static_cast<unsigned char>(text[position + k]);
        const bool fits = k == 1 ? byte >= low && byte <= high : IsContinuation(byte);
        if (!fits) {
            return {Replacement, k};
        }
        point = (point << 6) | (byte & 0x3F);
    }
    return {point, length};
}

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
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const TDecoded decoded = DecodeAt(text, i);
        i += decoded.Length;
        if (decoded.Point < 0x10000) {
            wide += static_cast<TWideChar>(decoded.Point);
        } else {
            const char32_t above = decoded.Point - 0x10000;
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
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

}  // namespace krt40
