// SPDX-License-Identifier: MIT
#include "app/qt/form_fitting.h"

#include <QFont>
#include <QFontMetrics>
#include <cmath>
#include <cstdlib>

#include "app/core/text_fitting.h"

namespace krt40 {

QFont FontOfHeight(std::string_view face, int fontHeight) {
    QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
    font.setPixelSize(std::max(1, std::abs(fontHeight)));
    return font;
}

TFittedForm FitFormToDensity(const TFormDescription& description, double logicalDpi) {
    // The design face's heights, not those of whatever font stands in for it: the form's size
    // must not depend on the fonts installed. DejaVu Sans, the stand-in, has the same.
    return FitForm(description, static_cast<int>(std::lround(logicalDpi)), &DesignTextHeight);
}

int TextWidth(const TResolvedFont& font, std::string_view text) {
    QFont drawn = FontOfHeight(font.Face, font.Height);
    drawn.setBold(font.Bold);
    return QFontMetrics(drawn).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace krt40
