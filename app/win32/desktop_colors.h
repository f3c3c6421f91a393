// SPDX-License-Identifier: MIT
// What Windows says about colours: the window text colour and any high-contrast scheme.
#pragma once

#include "app/core/text_contrast.h"

namespace krt40 {

// The system's window text colour, and while a high-contrast scheme is on (SPI_GETHIGHCONTRAST,
// HCF_HIGHCONTRASTON) the scheme's window background and text.
TDesktopColors DesktopColors();

}  // namespace krt40
