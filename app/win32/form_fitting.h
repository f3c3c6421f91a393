// SPDX-License-Identifier: MIT
// The form fitted to the screen's density with GDI's font metrics.
#pragma once

#include <string_view>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"
#include "app/core/resolved_form.h"
#include "app/win32/gdi_handles.h"

namespace krt40 {

// The form's geometry and font heights at the screen's density, by the form's rule
// (app/core/form_fitting.h), measuring "0" with the form's font as GDI draws it. Worked out
// before any control exists, so that each is made once, at its fitted place and font.
TFittedForm FitFormToDensity(const TFormDescription& description);

// The face at a character height in pixels, negative as stored.
TFont FontOfHeight(std::string_view face, int fontHeight, bool bold);

// The text's width in the font as GDI draws it.
int TextWidth(const TResolvedFont& font, std::string_view text);

}  // namespace krt40
