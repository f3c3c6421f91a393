// SPDX-License-Identifier: MIT
// The title bar that the program draws itself where the window system draws none (Wayland).
#pragma once

#include <QWidget>

class QPaintEvent;
class QMouseEvent;

namespace krt40 {

// Where the compositor leaves the frame to the client (Wayland), Qt's own frame offers maximise
// and resizing to every window, fixed or not, and a maximised fixed window breaks the protocol.
// Our windows there are frameless and carry this bar instead: the caption, the buttons that the
// window has and nothing else. A press on the bar moves the window; a double click does nothing.
class TTitleBar final : public QWidget {
    Q_OBJECT

public:
    TTitleBar(QWidget& window, bool minimizeButton);

    // The bar's height in the application's font.
    static int HeightFor(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    // Keeps the bar across the window's whole width, however the window is sized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TButton { None, Minimize, Close };

    QRect ButtonRect(TButton button) const;
    TButton ButtonAt(const QPoint& point) const;

    QWidget& Window;
    bool MinimizeButton;
    TButton Pressed = TButton::None;
};

// True where the program draws its windows' title bars itself.
bool DrawsOwnTitleBars();

// Makes a window frameless with our bar across its top, above its contents, with the close and
// minimise buttons that its flags ask for and never a maximise button: a window laid out by a
// layout keeps its contents below the bar by its margins; one whose children have fixed places
// has them moved down and its fixed size grown by the bar. Nothing where the window system
// draws the frame.
void AddTitleBar(QWidget& window);

}  // namespace krt40
