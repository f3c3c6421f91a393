// SPDX-License-Identifier: MIT
// The Win32 window's title, from the running program's file name.
#pragma once

#include <string>

namespace krt40 {

// The running program's title, from its file's name (UTF-8); it captions the message box.
std::string ApplicationTitle();

}  // namespace krt40
