// SPDX-License-Identifier: MIT
// The form fitted to the screen's density with Qt's font metrics.
#pragma once

#include <QFont>
#include <string_view>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"
#include "app/core/resolved_form.h"

namespace krt40 {

// The form's geometry and font heights at the screen's density, by the form's rule
// (app/core/form_fitting.h), with the design face's text heights (app/core/text_fitting.h).
// Worked out before any control exists, so that each is made once, at its fitted place and font.
TFittedForm FitFormToDensity(const TFormDescription& description, double logicalDpi);

// The face at a character height in pixels, negative as stored.
QFont FontOfHeight(std::string_view face, int fontHeight);

// The text's width in the font as Qt draws it.
int TextWidth(const TResolvedFont& font, std::string_view text);

}  // namespace krt40
