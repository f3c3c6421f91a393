// SPDX-License-Identifier: MIT
// The form fitted to the screen's density with Qt's font metrics.
#pragma once

#include <QFont>
#include <string_view>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"

namespace krt40 {

// The form's geometry and font heights at the screen's density, by the form's rule
// (app/core/form_fitting.h), measuring "0" with Qt's metrics of the form's font. Worked out
// before any control exists, so that each is made once, at its fitted place and font.
TFittedForm FitFormToDensity(const TFormDescription& description, double logicalDpi);

// The face at a character height in pixels, negative as stored.
QFont FontOfHeight(std::string_view face, int fontHeight);

}  // namespace krt40
