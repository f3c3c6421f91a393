/*
 * Refits an already built form and its direct children to the screen's density, taking the design
 * values from properties on the widgets. The form's font is scaled by density first; the text
 * height measured in that font, against the design text height, then scales the children's
 * geometry, their own fonts and the form's size. The properties must be set beforehand, and a
 * second call would scale the geometry again.
 */
#include "app/form_fitting.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace krt40 {
namespace {

// Multiplies, then divides, rounding to the nearest integer, half away from zero.
int MulDiv(int value, int multiplier, int divisor) {
    // The product is taken in double, so it cannot overflow int: 11 * 120 / 96 is 13.75 and gives
    // 14.
    return static_cast<int>(std::lround(static_cast<double>(value) * multiplier / divisor));
}

QRect Scaled(const QRect& rect, int multiplier, int divisor) {
    return {MulDiv(rect.x(), multiplier, divisor), MulDiv(rect.y(), multiplier, divisor),
            MulDiv(rect.width(), multiplier, divisor), MulDiv(rect.height(), multiplier, divisor)};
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
    SetFontHeight(form, dpi == designDpi ? fontHeight : MulDiv(fontHeight, dpi, designDpi));
    const int textHeight = QFontMetrics(form.font()).height();

    QSize client = form.size();
    const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QVariant ownFontHeight = child->property("fontHeight");
        // Geometry follows the text height, not the density: from 13 to 16, a width of 100 becomes
        // 123, not 125.
        if (textHeight != designTextHeight) {
            child->setGeometry(Scaled(child->geometry(), textHeight, designTextHeight));
        }
        if (ownFontHeight.isValid()) {
            SetFontHeight(*child,
                          MulDiv(std::abs(ownFontHeight.toInt()), textHeight, designTextHeight));
        }
    }
    if (textHeight != designTextHeight) {
        client = QSize(MulDiv(client.width(), textHeight, designTextHeight),
                       MulDiv(client.height(), textHeight, designTextHeight));
    }
    form.setFixedSize(client);
    // Runs last, because automatic sizes need the final fonts and a child that fills the form
    // needs its final size.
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
