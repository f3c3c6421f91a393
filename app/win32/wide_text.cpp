// SPDX-License-Identifier: MIT
#include "app/win32/wide_text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace krt40 {
namespace {

// The Windows conversions take int lengths, and a larger size would change its value in the cast.
int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text too long");
    }
    return static_cast<int>(size);
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    // Both conversions treat a length of 0 as an error, so empty text is answered first.
    if (text.empty()) {
        return {};
    }
    const int length = CheckedLength(text.size());
    // Without a buffer the call only counts UTF-16 units: the two bytes of "é" give 1. The
    // explicit length keeps a terminator out of the count.
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), wide);
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = CheckedLength(text.size());
    // Counts bytes in the same way: "€" is one unit and gives 3.
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace krt40
