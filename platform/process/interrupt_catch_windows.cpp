// SPDX-License-Identifier: MIT
// Ctrl+C, Ctrl+Break and the end of the console on Windows, caught for the run of a plan.
#include <windows.h>

#include <atomic>

#include "platform/process/interrupt_catch.h"

namespace krt40 {
namespace {

std::atomic<bool> InterruptRequested{false};
std::atomic<bool> CatchEnded{false};

// Windows ends the process once the handler returns from a closing console, a log-off or a
// shut-down, and on its own 5 s after the console began to close (the least it gives); until
// then the plan starts no more lines and the rows of the lines that end reach the report. The
// wait ends short of that, at 4 s, so that the end is this program's own: whatever is not done
// by then is lost all the same.
constexpr DWORD EndWaitSlice = 50;
constexpr int EndWaitSlices = 80;

BOOL WINAPI NoteConsoleEvent(DWORD event) {
    InterruptRequested.store(true);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        for (int slice = 0; slice < EndWaitSlices && !CatchEnded.load(); ++slice) {
            ::Sleep(EndWaitSlice);
        }
    }
    return TRUE;
}

}  // namespace

TInterruptCatch::TInterruptCatch() {
    InterruptRequested.store(false);
    CatchEnded.store(false);
    // Should this fail, Ctrl+C ends the program as before, and the rows written so far remain.
    static_cast<void>(::SetConsoleCtrlHandler(NoteConsoleEvent, TRUE));
}

TInterruptCatch::~TInterruptCatch() {
    CatchEnded.store(true);
    static_cast<void>(::SetConsoleCtrlHandler(NoteConsoleEvent, FALSE));
}

bool TInterruptCatch::Requested() const {
    return InterruptRequested.load();
}

TBrokenPipeIgnore::TBrokenPipeIgnore() = default;
TBrokenPipeIgnore::~TBrokenPipeIgnore() = default;

}  // namespace krt40
