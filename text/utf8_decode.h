// SPDX-License-Identifier: MIT
// The reading of one UTF-8 sequence, which the texts made safe to show and the UTF-16 of
// Windows' functions both start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace krt40 {

// Whether the three bytes of a surrogate (U+D800 to U+DFFF) stand for a character: well-formed
// UTF-8 has none, but the names Utf8FromWide kept whole hold them.
enum class TSurrogates { Refused, Taken };

// One UTF-8 sequence.
struct TUtf8Sequence {
    // Its length in bytes; where the bytes are not well-formed, the longest start of a sequence
    // there (at least 1), which Unicode recommends replacing as one.
    std::size_t Length = 1;
    // The character it encodes; U+FFFD where the bytes are not well-formed.
    std::uint32_t Point = 0xFFFD;
    bool WellFormed = false;
};

// The sequence that begins at position (below the text's size): no stray continuation bytes, no
// overlong forms, nothing above U+10FFFF, and surrogates as told.
TUtf8Sequence Utf8SequenceAt(std::string_view text, std::size_t position, TSurrogates surrogates);

// Whether a byte continues a sequence rather than beginning one.
bool IsUtf8Continuation(unsigned char byte);

}  // namespace krt40
