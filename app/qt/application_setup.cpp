// SPDX-License-Identifier: MIT
#include "app/qt/application_setup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>

#include "app/qt/application_icon.h"

namespace krt40 {
namespace {

// What docks and taskbars match the window to its menu entry by (StartupWMClass and the
// desktop entry's own name), whatever the program file is called.
constexpr auto WindowClassName = "krt40-ip";

}  // namespace

TToolkitArguments::TToolkitArguments(int argc, char** argv)
    : ArgumentCount(argc > 0 ? 1 : 0), ArgumentValues{argc > 0 ? argv[0] : nullptr, nullptr} {}

void PrepareEnvironment() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Unlike the density, these scale every window, banner included, even with the scaling off.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    // The first part of the X11 window class: without it Qt takes the program file's name.
    qputenv("RESOURCE_NAME", WindowClassName);
}

void PrepareApplication() {
    // The second part of the X11 window class, and the Wayland app id.
    QCoreApplication::setApplicationName(QString::fromLatin1(WindowClassName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(WindowClassName));
    // "MS Sans Serif" is a Windows font, and the form's layout rests on its text heights: 13
    // pixels at 96 PPI and 16 at 120, for a character height of 11 and 14. DejaVu Sans has the
    // same ratio of text height to character height (1.164), so the fitting gives the form
    // Windows' sizes; its condensed cut keeps "Stávající IP adresa:" clear of its field, where
    // the normal cut would reach it. The package depends on the condensed cut, so no other font
    // that happens to be installed takes its place; the normal cut keeps at least the sizes
    // where it is missing.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ApplicationIconImage())));
}

}  // namespace krt40
