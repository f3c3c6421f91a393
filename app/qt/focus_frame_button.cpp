// SPDX-License-Identifier: MIT
// A push button that shows the keyboard focus with a dotted frame, as Windows' buttons do.
#include "app/qt/focus_frame_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace krt40 {

TFocusFrameButton::TFocusFrameButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

void TFocusFrameButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    // Four pixels in from the edge, clear of the frame and the default frame inside it.
    const QRect frame = rect().adjusted(4, 4, -5, -5);
    QPainter painter(this);
    QPen dots(palette().color(QPalette::ButtonText), 1);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.drawRect(frame);
}

}  // namespace krt40
