// SPDX-License-Identifier: MIT
// What Windows says about colours: the window text colour and any high-contrast scheme.
#include "app/win32/desktop_colors.h"

#include <windows.h>

namespace krt40 {
namespace {

TColor SystemColor(int index) {
    const COLORREF color = ::GetSysColor(index);
    return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

}  // namespace

TDesktopColors DesktopColors() {
    TDesktopColors colors{.WindowText = SystemColor(COLOR_WINDOWTEXT), .HighContrast = {}};
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof(contrast);
    if (::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
        (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0) {
        colors.HighContrast =
            TColorScheme{.Window = SystemColor(COLOR_WINDOW), .WindowText = colors.WindowText};
    }
    return colors;
}

}  // namespace krt40
