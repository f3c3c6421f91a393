// SPDX-License-Identifier: MIT
#include <QApplication>

#include "app/qt/application_setup.h"
#include "app/qt/main_form.h"

int main(int argc, char** argv) {
    krt40::PrepareEnvironment();
    // Declared before the application, so it is destroyed after it; the application refers to this
    // count and array throughout.
    krt40::TToolkitArguments arguments(argc, argv);
    QApplication application(arguments.Count(), arguments.Values());
    krt40::PrepareApplication();

    krt40::TMainForm mainForm;
    mainForm.show();
    QApplication::exec();
    return 0;
}
