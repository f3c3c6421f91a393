#pragma once

class QWidget;

namespace krt40 {

// Fits a form to the screen's density, once, as it is built. The form's fixed values come from
// its dynamic properties: pixelsPerInch and textHeight (the design density and the height of "0"
// in the form's font there), fontHeight (a font's character height in pixels, negative as stored)
// on the form and on children with fonts of their own, autoSize on children that size themselves
// to their text, and alignClient on the child that covers the client area.
//
// Where the density differs from the design, the form's font height follows it; then, where the
// text height of "0" differs from the design, positions, sizes, the children's own fonts and the
// client area scale by their ratio. Pictures are never scaled.
void FitFormToDensity(QWidget& form, double logicalDpi);

}  // namespace krt40
