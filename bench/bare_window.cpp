// SPDX-License-Identifier: MIT
// The yardstick for the window's start-up: a bare Qt program of the same shape, one fixed
// 578 x 320 window with a label and a button, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(578, 320);
    QLabel label(QStringLiteral("Stávající IP adresa:"), &window);
    label.move(224, 256);
    QPushButton button(QStringLiteral("Nastav"), &window);
    button.setGeometry(460, 252, 105, 53);
    window.show();
    return QApplication::exec();
}
