// SPDX-License-Identifier: MIT
// The rule that keeps each text on the form clear of the control to its right, whatever font
// a toolkit has in place of the design's.
#pragma once

#include <functional>
#include <string_view>

#include "app/core/resolved_form.h"

namespace krt40 {

// Pixels left clear between a text and the control to its right.
inline constexpr int TextClearance = 2;

// The design face's text height (of "0", a whole line) at a character height, negative as
// stored: MS Sans Serif's, 1.164 times the character height, 13, 16 and 20 pixels at 11, 14 and
// 17, as Windows measures it. A toolkit that has another face fits the form by these heights,
// so that the form's size does not depend on the fonts installed.
int DesignTextHeight(int fontHeight);

// The width in pixels of a text in a font, as the toolkit draws it.
using TTextWidthOf = std::function<int(const TResolvedFont& font, std::string_view text)>;

// Each text that sizes itself to its text (labels, static texts) and has a control to its right
// in its row keeps TextClearance pixels clear of it: where its font is too wide there, its
// character height shrinks a pixel at a time, to three quarters of it at the most; its place
// and the form's size stay.
void FitTextsToTheirRooms(TResolvedForm& form, const TTextWidthOf& widthOf);

}  // namespace krt40
