// SPDX-License-Identifier: MIT
#include <signal.h>

#include <array>
#include <atomic>

#include "platform/process/interrupt_catch.h"

namespace krt40 {
namespace {

std::atomic<bool> InterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::array CaughtSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, CaughtSignals.size()> PreviousActions{};
std::array<bool, CaughtSignals.size()> Replaced{};
struct sigaction PreviousPipeAction {};
bool PipeReplaced = false;

extern "C" void NoteInterrupt(int) {
    InterruptRequested.store(true);
}

}  // namespace

TInterruptCatch::TInterruptCatch() {
    InterruptRequested.store(false);
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on across the signal; the plan looks at the flag between exchanges.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i) {
        Replaced[i] = ::sigaction(CaughtSignals[i], &action, &PreviousActions[i]) == 0;
    }
}

// A handler that could not be installed left the previous one in place. Putting one back can
// fail only for a signal number the system does not know, and these it knows.
TInterruptCatch::~TInterruptCatch() {
    for (std::size_t i = 0; i < CaughtSignals.size(); ++i) {
        if (Replaced[i]) {
            static_cast<void>(::sigaction(CaughtSignals[i], &PreviousActions[i], nullptr));
        }
    }
}

bool TInterruptCatch::Requested() const {
    return InterruptRequested.load();
}

TBrokenPipeIgnore::TBrokenPipeIgnore() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    PipeReplaced = ::sigaction(SIGPIPE, &ignore, &PreviousPipeAction) == 0;
}

TBrokenPipeIgnore::~TBrokenPipeIgnore() {
    if (PipeReplaced) {
        static_cast<void>(::sigaction(SIGPIPE, &PreviousPipeAction, nullptr));
    }
}

}  // namespace krt40
