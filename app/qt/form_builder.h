// SPDX-License-Identifier: MIT
#pragma once

#include "app/core/form_description.h"

class QWidget;

namespace krt40 {

// Gives the form the description's caption, colour and font, and creates its controls as
// children named after them, at their design places, in tab order. Pictures are set by the form.
void BuildForm(QWidget& form, const TFormDescription& description);

}  // namespace krt40
