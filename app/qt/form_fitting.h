#pragma once

#include "app/core/form_description.h"

class QWidget;

namespace krt40 {

// Fits a form built from the description to the screen's density, once, by the form's rule
// (app/core/form_fitting.h), measuring "0" with Qt's metrics of the form's font. Children that
// size themselves to their text do so at their fitted places; pictures are never scaled.
void FitFormToDensity(QWidget& form, const TFormDescription& description, double logicalDpi);

}  // namespace krt40
