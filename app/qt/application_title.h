// SPDX-License-Identifier: MIT
// The Qt window's title, from the running program's file name.
#pragma once

#include <QString>

namespace krt40 {

// The running program's title, from its file's name; it captions the plain message boxes.
QString ApplicationTitle();

}  // namespace krt40
