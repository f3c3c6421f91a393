// SPDX-License-Identifier: MIT
// The rule that fits the form to the screen's density, for both windows.
#pragma once

#include <functional>
#include <vector>

#include "app/core/form_description.h"

namespace krt40 {

struct TFittedControl {
    TBounds Bounds;
    // Negative, as stored: the form's font height for controls without a font of their own.
    int FontHeight = 0;
};

// A form's geometry and font heights at one screen density.
struct TFittedForm {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int FontHeight = 0;
    // In the order of the description's controls.
    std::vector<TFittedControl> Controls;
};

// Gives the height of the text "0" in the form's font at the given (negative) font height, as
// the toolkit measures it.
using TTextHeightOf = std::function<int(int fontHeight)>;

// Fits the form once, as it is built: where the density differs from the design, the form's font
// height follows it; then, where the height of "0" in that font differs from the design, every
// position and size, the controls' own font heights and the client area scale by the ratio. A
// control aligned to the client covers the fitted client area. Pictures are never scaled, and
// controls that size themselves to their text are sized by the toolkit afterwards.
TFittedForm FitForm(const TFormDescription& form, int pixelsPerInch,
                    const TTextHeightOf& textHeightOf);

// value × multiplier / divisor, rounded to the nearest integer, half away from zero.
int MulDiv(int value, int multiplier, int divisor);

}  // namespace krt40
