// SPDX-License-Identifier: MIT
// The title bar that the program draws itself where the window system draws none (Wayland).
#include "app/qt/title_bar.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace krt40 {
namespace {

// The bar takes the desktop's colours and font, not those of the window it sits on.
QPalette DesktopPalette() {
    return QApplication::palette();
}

QFont DesktopFont() {
    return QApplication::font();
}

}  // namespace

TTitleBar::TTitleBar(QWidget& window, bool minimizeButton)
    : QWidget(&window), Window(window), MinimizeButton(minimizeButton) {
    setObjectName(QStringLiteral("TitleBar"));
    // Never takes the focus from the window's controls.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int TTitleBar::HeightFor(const QFont& font) {
    return std::max(24, QFontMetrics(font).height() * 7 / 4);
}

QRect TTitleBar::ButtonRect(TButton button) const {
    const int side = height() - 6;
    const int closeLeft = width() - 4 - side;
    if (button == TButton::Close) {
        return {closeLeft, 3, side, side};
    }
    // Left of the place where Windows shows a fixed window's greyed maximise button, so that a
    // click meant for a maximise button finds none.
    if (button == TButton::Minimize && MinimizeButton) {
        return {closeLeft - 2 * (2 + side), 3, side, side};
    }
    return {};
}

TTitleBar::TButton TTitleBar::ButtonAt(const QPoint& point) const {
    for (const TButton button : {TButton::Close, TButton::Minimize}) {
        if (ButtonRect(button).contains(point)) {
            return button;
        }
    }
    return TButton::None;
}

void TTitleBar::paintEvent(QPaintEvent*) {
    const QPalette palette = DesktopPalette();
    const bool active = Window.isActiveWindow();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    QPainter painter(this);
    painter.fillRect(rect(), palette.color(group, QPalette::Button));
    painter.setPen(palette.color(group, QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    const QColor ink =
        palette.color(active ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(QPen(ink, 1.5));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect close = ButtonRect(TButton::Close).adjusted(6, 6, -6, -6);
    painter.drawLine(close.topLeft(), close.bottomRight() + QPoint(1, 1));
    painter.drawLine(close.bottomLeft() + QPoint(0, 1), close.topRight() + QPoint(1, 0));
    const QRect minimize = ButtonRect(TButton::Minimize).adjusted(6, 6, -6, -6);
    if (minimize.isValid()) {
        painter.drawLine(minimize.bottomLeft(), minimize.bottomRight() + QPoint(1, 0));
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = DesktopFont();
    painter.setFont(font);
    const int right =
        (minimize.isValid() ? ButtonRect(TButton::Minimize) : ButtonRect(TButton::Close)).left() -
        4;
    const QRect room(8, 0, std::max(0, right - 8), height());
    const QString caption =
        QFontMetrics(font).elidedText(Window.windowTitle(), Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption);
}

void TTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    Pressed = ButtonAt(event->position().toPoint());
    if (Pressed == TButton::None && Window.windowHandle() != nullptr) {
        Window.windowHandle()->startSystemMove();
    }
}

// A button acts when the press and the release are both on it, as on a title bar's buttons.
void TTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    const TButton pressed = std::exchange(Pressed, TButton::None);
    if (event->button() != Qt::LeftButton || pressed != ButtonAt(event->position().toPoint())) {
        return;
    }
    if (pressed == TButton::Close) {
        Window.close();
    } else if (pressed == TButton::Minimize) {
        Window.showMinimized();
    }
}

// A title bar's double click maximises; this window's size is fixed.
void TTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

bool TTitleBar::event(QEvent* event) {
    // The caption's colour follows the window's activation.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        update();
    }
    return QWidget::event(event);
}

bool TTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &Window && event->type() == QEvent::Resize) {
        setGeometry(0, 0, Window.width(), height());
    }
    return QWidget::eventFilter(watched, event);
}

bool DrawsOwnTitleBars() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void AddTitleBar(QWidget& window) {
    if (!DrawsOwnTitleBars()) {
        return;
    }
    const int height = TTitleBar::HeightFor(DesktopFont());
    const QList<QWidget*> contents = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const Qt::WindowFlags flags = window.windowFlags();
    // Qt drops the frameless hint from flags that ask for any title-bar button.
    window.setWindowFlags(flags.testFlag(Qt::Dialog) ? Qt::Dialog | Qt::FramelessWindowHint
                                                     : Qt::Window | Qt::FramelessWindowHint);
    auto* bar = new TTitleBar(window, flags.testFlag(Qt::WindowMinimizeButtonHint));
    if (window.layout() != nullptr) {
        QMargins margins = window.contentsMargins();
        margins.setTop(margins.top() + height);
        window.setContentsMargins(margins);
    } else {
        for (QWidget* child : contents) {
            child->move(child->pos() + QPoint(0, height));
        }
        window.setFixedSize(window.width(), window.height() + height);
    }
    bar->setGeometry(0, 0, window.width(), height);
    bar->raise();
    window.installEventFilter(bar);
}

}  // namespace krt40
