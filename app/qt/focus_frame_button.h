// SPDX-License-Identifier: MIT
// A push button that shows the keyboard focus with a dotted frame, as Windows' buttons do.
#pragma once

#include <QPushButton>

namespace krt40 {

// Qt's styles draw a focused button as an unfocused one, or mark it only with a colour that the
// default button's frame already has; this one draws, while it has the focus, a dotted
// rectangle inside its face in the button text's colour, apart from the default frame.
class TFocusFrameButton final : public QPushButton {
    Q_OBJECT

public:
    TFocusFrameButton(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace krt40
