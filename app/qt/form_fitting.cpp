// SPDX-License-Identifier: MIT
#include "app/qt/form_fitting.h"

#include <QFont>
#include <QFontMetrics>
#include <cmath>
#include <cstdlib>

namespace krt40 {

QFont FontOfHeight(std::string_view face, int fontHeight) {
    QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
    font.setPixelSize(std::max(1, std::abs(fontHeight)));
    return font;
}

TFittedForm FitFormToDensity(const TFormDescription& description, double logicalDpi) {
    // The text height of "0" is that of a whole line of the font, ascent and descent, as on
    // Windows: with the window font's stand-in it gives Windows' 13 at 96 PPI and 16 at 120
    // (app/qt/application_setup.cpp).
    return FitForm(description, static_cast<int>(std::lround(logicalDpi)), [&](int fontHeight) {
        return QFontMetrics(FontOfHeight(description.Font.Face, fontHeight)).height();
    });
}

}  // namespace krt40
