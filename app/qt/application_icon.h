// SPDX-License-Identifier: MIT
// The application icon, read from the icon file that the Windows program carries too.
#pragma once

#include <QImage>

namespace krt40 {

// The application icon, 32 x 32 pixels in 16 colours with a transparency mask, taken from the
// Windows program's own icon resource, krt40-ip.ico. Read here rather than by Qt, which for an
// image file loads every image plugin it has (and their libraries) to find its format.
QImage ApplicationIconImage();

}  // namespace krt40
