/*
 * Turns the program file's path into the application's title, so that "KRT40.exe" gives "Krt40".
 */
#include "app/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace krt40 {

QString ApplicationTitleOf(const QString& programFilePath) {
    QString name = QFileInfo(programFilePath).fileName();
    // Without a full stop the whole name stays.
    name.truncate(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf('.'));
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitleOf(QCoreApplication::applicationFilePath());
}

}  // namespace krt40
