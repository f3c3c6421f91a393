// SPDX-License-Identifier: MIT
// The rule that keeps each text on the form clear of the control to its right, whatever font
// a toolkit has in place of the design's.
#include "app/core/text_fitting.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace krt40 {
namespace {

bool OverlapVertically(const TBounds& a, const TBounds& b) {
    return a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

// The left edge of the nearest control right of the text in its row; none when there is none.
std::optional<int> RightNeighbour(const TResolvedForm& form, const TResolvedControl& text) {
    std::optional<int> nearest;
    for (const TResolvedControl& other : form.Controls) {
        const TBounds& b = other.Bounds;
        if (&other != &text && b.Left > text.Bounds.Left && OverlapVertically(b, text.Bounds) &&
            (!nearest || b.Left < *nearest)) {
            nearest = b.Left;
        }
    }
    return nearest;
}

}  // namespace

int DesignTextHeight(int fontHeight) {
    return static_cast<int>(std::lround(std::abs(fontHeight) * 1.164));
}

void FitTextsToTheirRooms(TResolvedForm& form, const TTextWidthOf& widthOf) {
    for (TResolvedControl& control : form.Controls) {
        if (!IsFormText(control.Kind) || !control.AutoSize) {
            continue;
        }
        const std::optional<int> neighbour = RightNeighbour(form, control);
        if (!neighbour) {
            continue;
        }
        const int room = *neighbour - control.Bounds.Left - TextClearance;
        const int smallest = (std::abs(control.Font.Height) * 3 + 3) / 4;
        TResolvedFont font = control.Font;
        while (widthOf(font, control.Text) > room && std::abs(font.Height) > smallest) {
            font.Height += font.Height < 0 ? 1 : -1;
        }
        if (font.Height != control.Font.Height) {
            control.Font = font;
            control.FormFont = false;
        }
    }
}

}  // namespace krt40
