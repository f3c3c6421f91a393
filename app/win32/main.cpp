// SPDX-License-Identifier: MIT
#include <windows.h>

#include "app/win32/application_title.h"
#include "app/win32/application_window.h"
#include "app/win32/main_window.h"
#include "app/win32/message_loop.h"
#include "text/wide_text.h"

// The command line is ignored: the program takes no arguments.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    const auto application =
        krt40::TApplicationWindow::Create(instance, krt40::WideFromUtf8(krt40::ApplicationTitle()));
    if (!application) {
        return 1;
    }
    // The window keeps a reference to the application window and uses it in WM_DESTROY, so it is
    // declared second and destroyed first.
    const auto window = krt40::TMainWindow::Create(instance, *application);
    if (!window) {
        return 1;
    }
    window->Show(showCommand);
    // WM_DESTROY posts quit code 0, so the loop's result is not passed on.
    krt40::RunMessageLoop([&](MSG& message) { return window->PreTranslateMessage(message); });
    return 0;
}
