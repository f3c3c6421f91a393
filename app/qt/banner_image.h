// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>

namespace krt40 {

// The banner across the top of the window, at its own size: it is never scaled.
QPixmap BannerPixmap();

}  // namespace krt40
