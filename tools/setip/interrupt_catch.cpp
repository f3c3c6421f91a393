// SPDX-License-Identifier: MIT
#include "tools/setip/interrupt_catch.h"

#include <atomic>
#include <csignal>

namespace krt40 {
namespace {

std::atomic<bool> InterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

using THandler = void (*)(int);
THandler PreviousInterrupt = SIG_DFL;
THandler PreviousTerminate = SIG_DFL;

extern "C" void NoteInterrupt(int signal) {
    InterruptRequested.store(true);
    // Windows resets the handler before calling it; a second Ctrl+C must not end the process
    // with lines unreported. Should that fail, there is nothing better to do inside a handler.
    static_cast<void>(std::signal(signal, NoteInterrupt));
}

}  // namespace

TInterruptCatch::TInterruptCatch() {
    InterruptRequested.store(false);
    PreviousInterrupt = std::signal(SIGINT, NoteInterrupt);
    PreviousTerminate = std::signal(SIGTERM, NoteInterrupt);
}

// A handler that could not be installed left the previous one in place. Putting one back can
// fail only for a signal number the system does not know, and these two it knows.
TInterruptCatch::~TInterruptCatch() {
    if (PreviousInterrupt != SIG_ERR) {
        static_cast<void>(std::signal(SIGINT, PreviousInterrupt));
    }
    if (PreviousTerminate != SIG_ERR) {
        static_cast<void>(std::signal(SIGTERM, PreviousTerminate));
    }
}

bool TInterruptCatch::Requested() const {
    return InterruptRequested.load();
}

}  // namespace krt40
