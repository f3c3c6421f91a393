// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace krt40 {

// The running program's title, from its file's name (UTF-8); it captions the message box.
std::string ApplicationTitle();

}  // namespace krt40
