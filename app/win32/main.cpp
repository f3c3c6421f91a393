// SPDX-License-Identifier: MIT
#include <windows.h>

#include "app/win32/main_window.h"
#include "app/win32/message_loop.h"

// The command line is ignored: the program takes no arguments.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    const auto window = krt40::TMainWindow::Create(instance);
    if (!window) {
        return 1;
    }
    window->Show(showCommand);
    krt40::RunMessageLoop([&](MSG& message) { return window->PreTranslateMessage(message); });
    return 0;
}
