// SPDX-License-Identifier: MIT
#include "app/core/application_title.h"

#include <algorithm>

namespace krt40 {
namespace {

// The lower-case form of a code point of Basic Latin, Latin-1 or Latin Extended-A.
char32_t LowerLatin(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    // Extended-A pairs upper and lower case as even and odd code points, except where the
    // run shifts by one.
    const bool evenUpper = (c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) {
        return c + 1;
    }
    return c == 0x178 ? 0xFF : c;
}

// Code points below U+0800 are all that LowerLatin changes; longer sequences, and bytes that do
// not form a sequence, are copied unchanged.
void AppendLowered(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const bool twoBytes = (lead & 0xE0) == 0xC0 && i + 1 < text.size() &&
                              (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (lead < 0x80) {
            out += static_cast<char>(LowerLatin(lead));
            ++i;
        } else if (twoBytes) {
            const char32_t c =
                ((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            const char32_t lower = LowerLatin(c);
            out += static_cast<char>(0xC0 | (lower >> 6));
            out += static_cast<char>(0x80 | (lower & 0x3F));
            i += 2;
        } else {
            out += text[i];
            ++i;
        }
    }
}

// The length in bytes of the UTF-8 sequence that begins with this byte; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    return (lead & 0xF8) == 0xF0 ? 4 : 1;
}

}  // namespace

std::string ApplicationTitleOf(std::string_view programFilePath) {
    std::string_view name = programFilePath;
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    name = name.substr(0, name.find('.'));
    if (name.empty()) {
        return {};
    }
    // The first character keeps its case, however many bytes it takes.
    const std::size_t first =
        std::min(SequenceLength(static_cast<unsigned char>(name.front())), name.size());
    std::string title(name.substr(0, first));
    AppendLowered(name.substr(first), title);
    return title;
}

}  // namespace krt40
