// SPDX-License-Identifier: MIT
#include "app/win32/message_loop.h"

#include <optional>

namespace krt40 {
namespace {

// A message that preTranslate has handled stops here; dispatched as well, one key press could act
// twice.
void Dispatch(MSG& message, const TPreTranslate& preTranslate) {
    if (!preTranslate(message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Dispatches the messages in the queue; gives the exit code of a WM_QUIT among them.
std::optional<int> DispatchPending(const TPreTranslate& preTranslate) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        // PeekMessageW reports WM_QUIT like any other message and has removed it by now, so the
        // code must reach the caller or the quit is lost.
        if (message.message == WM_QUIT) {
            return static_cast<int>(message.wParam);
        }
        Dispatch(message, preTranslate);
    }
    return std::nullopt;
}

}  // namespace

int RunMessageLoop(const TPreTranslate& preTranslate) {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        Dispatch(message, preTranslate);
    }
    return static_cast<int>(message.wParam);
}

void WaitDispatchingMessages(std::chrono::milliseconds interval,
                             const TPreTranslate& preTranslate) {
    using TClock = std::chrono::steady_clock;
    const TClock::time_point deadline = TClock::now() + interval;
    std::optional<int> quit;
    for (;;) {
        // Rounded up: with 0.4 ms left this gives 1, where truncation would give 0 and end the
        // wait early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0) {
            break;
        }
        // MWMO_INPUTAVAILABLE: input already seen by an earlier peek still wakes the wait.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
        // A quit does not shorten the wait: the first code is kept and dispatching goes on until
        // the deadline.
        if (const auto code = DispatchPending(preTranslate); code && !quit) {
            quit = code;
        }
    }
    // With an interval of zero or less the loop ends before dispatching, and this is the only
    // pass.
    if (const auto code = DispatchPending(preTranslate); code && !quit) {
        quit = code;
    }
    // Posted only after the last pass, since DispatchPending would take it out of the queue again.
    if (quit) {
        ::PostQuitMessage(*quit);
    }
}

}  // namespace krt40
