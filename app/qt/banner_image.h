// SPDX-License-Identifier: MIT
// The banner picture at the top of the Qt window.
#pragma once

#include <QPixmap>

namespace krt40 {

// The banner across the top of the window, at its own size: it is never scaled.
QPixmap BannerPixmap();

}  // namespace krt40
