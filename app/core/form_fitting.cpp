// SPDX-License-Identifier: MIT
#include "app/core/form_fitting.h"

#include <cmath>

namespace krt40 {

int MulDiv(int value, int multiplier, int divisor) {
    // The product is formed as a double, so it cannot overflow an int; -14 × 96 / 120 is -11.2 and
    // gives -11. The divisor must not be zero.
    return static_cast<int>(
        std::lround(static_cast<double>(value) * multiplier / static_cast<double>(divisor)));
}

TFittedForm FitForm(const TFormDescription& form, int pixelsPerInch,
                    const TTextHeightOf& textHeightOf) {
    TFittedForm fitted;
    fitted.FontHeight = MulDiv(form.Font.Height, pixelsPerInch, form.PixelsPerInch);
    // The measured height, not the density, sets the scale: at 96 PPI the font becomes -11, and if
    // "0" is 13 pixels high there, the client width is 578 × 13 / 16 = 469.6, so 470.
    const int textHeight = textHeightOf(fitted.FontHeight);
    // A ratio of one leaves every value as it is.
    const auto scaled = [&](int value) { return MulDiv(value, textHeight, form.TextHeight); };
    fitted.ClientWidth = scaled(form.ClientWidth);
    fitted.ClientHeight = scaled(form.ClientHeight);
    for (const TControlDescription& control : form.Controls) {
        TFittedControl& out = fitted.Controls.emplace_back();
        out.Bounds = control.AlignClient
                         ? TBounds{0, 0, fitted.ClientWidth, fitted.ClientHeight}
                         : TBounds{scaled(control.Bounds.Left), scaled(control.Bounds.Top),
                                   scaled(control.Bounds.Width), scaled(control.Bounds.Height)};
        out.FontHeight = control.Font ? scaled(control.Font->Height) : fitted.FontHeight;
    }
    return fitted;
}

}  // namespace krt40
