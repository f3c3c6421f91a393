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
    // with lines unreported.
    std::signal(signal, NoteInterrupt);
}

}  // namespace

TInterruptCatch::TInterruptCatch() {
    InterruptRequested.store(false);
    PreviousInterrupt = std::signal(SIGINT, NoteInterrupt);
    PreviousTerminate = std::signal(SIGTERM, NoteInterrupt);
}

TInterruptCatch::~TInterruptCatch() {
    std::signal(SIGINT, PreviousInterrupt == SIG_ERR ? SIG_DFL : PreviousInterrupt);
    std::signal(SIGTERM, PreviousTerminate == SIG_ERR ? SIG_DFL : PreviousTerminate);
}

bool TInterruptCatch::Requested() const {
    return InterruptRequested.load();
}

}  // namespace krt40
