// SPDX-License-Identifier: MIT
// The application's title as its program file's name gives it, for both windows.
#pragma once

#include <string>
#include <string_view>

namespace krt40 {

// The title that the program file's name gives (UTF-8 in and out): the name without its folder
// ('/' or '\'), cut off at its first full stop, with every character after the first in lower
// case. Letters of the Latin alphabets up to U+017F, Czech included, are lowered; others stay.
std::string ApplicationTitleOf(std::string_view programFilePath);

}  // namespace krt40
