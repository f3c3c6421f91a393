// SPDX-License-Identifier: MIT
#include "app/qt/application_setup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPixmap>

#include "app/qt/application_icon.h"

namespace krt40 {

TToolkitArguments::TToolkitArguments(int argc, char** argv)
    : ArgumentCount(argc > 0 ? 1 : 0), ArgumentValues{argc > 0 ? argv[0] : nullptr, nullptr} {}

void PrepareEnvironment() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Unlike the density, these scale every window, banner included, even with the scaling off.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

void PrepareApplication() {
    // "MS Sans Serif" is a Windows font; elsewhere a sans serif of like width and height keeps
    // the labels clear of the fields beside them.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ApplicationIconImage())));
}

}  // namespace krt40
