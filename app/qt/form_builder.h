// SPDX-License-Identifier: MIT
#pragma once

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"

class QWidget;

namespace krt40 {

// Gives the form the description's caption, colour and fitted font and size, and creates its
// controls as children named after them, at their fitted places and fonts, in tab order; those
// that size themselves to their text do so there. Pictures are set by the form.
void BuildForm(QWidget& form, const TFormDescription& description, const TFittedForm& fitted);

}  // namespace krt40
