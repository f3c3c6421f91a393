// SPDX-License-Identifier: MIT
// The Win32 program's message loop, and its wait while the command waits.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace krt40 {

// What the main window does with a message before it is translated and dispatched: true when
// it has handled the message itself (its keyboard interface).
using TPreTranslate = std::function<bool(MSG&)>;

// Runs until WM_QUIT; gives its exit code.
int RunMessageLoop(const TPreTranslate& preTranslate);

// Spends the interval dispatching messages as they arrive, then dispatches what is pending, so
// the window moves, repaints and takes input while the command waits. A WM_QUIT taken from the
// queue meanwhile is posted again for the message loop.
void WaitDispatchingMessages(std::chrono::milliseconds interval, const TPreTranslate& preTranslate);

}  // namespace krt40
