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
    return FitForm(description, static_cast<int>(std::lround(logicalDpi)), [&](int fontHeight) {
        return QFontMetrics(FontOfHeight(description.Font.Face, fontHeight)).height();
    });
}

}  // namespace krt40
