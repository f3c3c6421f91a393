// SPDX-License-Identifier: MIT
// Which colour text takes on the form's fixed colours, whatever the desktop's theme.
#pragma once

#include <optional>

#include "app/core/form_description.h"

namespace krt40 {

// WCAG AA for normal text: the least contrast at which text counts as readable.
inline constexpr double MinimumTextContrast = 4.5;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(TColor first, TColor second);

// The text colour the desktop asks for where it reads on the background; otherwise black or
// white, whichever reads better there.
TColor ReadableOn(TColor background, TColor preferred);

struct TColorScheme {
    TColor Window;
    TColor WindowText;
};

// What the desktop says about colours, as the form's resolution takes it.
struct TDesktopColors {
    // The theme's colour for text on windows; dark or light, it may not read on the form.
    TColor WindowText{0, 0, 0};
    // While a high-contrast scheme is on (Windows asks every program to follow it): the scheme's
    // window background and text, which the form then shows throughout; the banner stays.
    std::optional<TColorScheme> HighContrast;
};

}  // namespace krt40
