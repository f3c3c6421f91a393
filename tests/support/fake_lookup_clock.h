// SPDX-License-Identifier: MIT
// A clock for the wait on name lookups whose seconds pass when the test lets them, not with time.
#pragma once

#include <cstddef>
#include <limits>

#include "plan/plan_names.h"

namespace krt40::test {

// Time stands still until TimeMovesAfter lookups have ended; from then on, whenever no further
// lookup has ended, each wait passes its time at once. So a lookup that never ends meets the
// limit at once, and one that ends is always seen before time moves.
class TFakeLookupClock final : public TLookupClock {
public:
    std::size_t TimeMovesAfter = std::numeric_limits<std::size_t>::max();
    // Run, without the lookups' lock, each time before time moves: a test waits here for the
    // lookups it holds to have started.
    std::function<void()> BeforeTimeMoves;

    TTime Now() override { return Time; }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                   TTime until, const std::function<std::size_t()>& ended,
                   std::size_t seen) override {
        changed.wait(lock, [&] { return ended() > seen || ended() >= TimeMovesAfter; });
        if (ended() > seen) {
            return;
        }
        if (BeforeTimeMoves) {
            lock.unlock();
            BeforeTimeMoves();
            lock.lock();
        }
        if (ended() == seen) {
            Time = until;
        }
    }

private:
    TTime Time{};
};

}  // namespace krt40::test
