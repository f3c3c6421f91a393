#include "app/qt/application_setup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

namespace krt40 {

void PrepareEnvironment() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void PrepareApplication() {
    // "MS Sans Serif" is a Windows font; elsewhere a sans serif of like width and height keeps
    // the labels clear of the fields beside them.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QIcon icon(QStringLiteral(":/krt40/krt40-ip.ico"));
    icon.addFile(QStringLiteral(":/krt40/krt40-ip.png"));
    QApplication::setWindowIcon(icon);
}

}  // namespace krt40
