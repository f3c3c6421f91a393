#include "app/qt/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace krt40 {

QString ApplicationTitleOf(const QString& programFilePath) {
    const QString fileName = QFileInfo(programFilePath).fileName();
    // left() of a negative count, where there is no full stop, keeps the whole name.
    const QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitleOf(QCoreApplication::applicationFilePath());
}

}  // namespace krt40
