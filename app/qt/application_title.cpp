// SPDX-License-Identifier: MIT
#include "app/qt/application_title.h"

#include <QCoreApplication>

#include "app/core/application_title.h"

namespace krt40 {

QString ApplicationTitle() {
    // The path comes from the application object, so that must exist before this is called.
    return QString::fromStdString(
        ApplicationTitleOf(QCoreApplication::applicationFilePath().toStdString()));
}

}  // namespace krt40
