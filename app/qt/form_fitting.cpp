#include "app/qt/form_fitting.h"

#include <QFontMetrics>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace krt40 {
namespace {

// Multiplies, then divides, rounding to the nearest integer, half away from zero.
int MulDiv(int value, int multiplier, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(value) * multiplier / divisor));
}

void SetFontHeight(QWidget& widget, int pixels) {
    QFont font = widget.font();
    font.setPixelSize(std::max(1, pixels));
    widget.setFont(font);
}

}  // namespace

void FitFormToDensity(QWidget& form, double logicalDpi) {
    const int designDpi = form.property("pixelsPerInch").toInt();
    const int designTextHeight = form.property("textHeight").toInt();
    const int fontHeight = std::abs(form.property("fontHeight").toInt());

    const int dpi = static_cast<int>(std::lround(logicalDpi));
    SetFontHeight(form, MulDiv(fontHeight, dpi, designDpi));
    const int textHeight = QFontMetrics(form.font()).height();

    // A ratio of one leaves every value as it is.
    const auto scaled = [&](int value) { return MulDiv(value, textHeight, designTextHeight); };
    const QSize client(scaled(form.width()), scaled(form.height()));
    const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QRect design = child->geometry();
        child->setGeometry(scaled(design.x()), scaled(design.y()), scaled(design.width()),
                           scaled(design.height()));
        const QVariant ownFontHeight = child->property("fontHeight");
        if (ownFontHeight.isValid()) {
            SetFontHeight(*child, scaled(std::abs(ownFontHeight.toInt())));
        }
    }
    form.setFixedSize(client);
    for (QWidget* child : children) {
        if (child->property("autoSize").toBool()) {
            child->adjustSize();
        }
        if (child->property("alignClient").toBool()) {
            child->setGeometry(QRect(QPoint(0, 0), client));
        }
    }
}

}  // namespace krt40
