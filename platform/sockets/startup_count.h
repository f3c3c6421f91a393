// SPDX-License-Identifier: MIT
// A count of the sockets layer's start-ups, kept in step with the system's.
#pragma once

#include <mutex>
#include <optional>
#include <shared_mutex>

#include "protocol/ipv4_address.h"

namespace krt40 {

// How many start-ups of the sockets layer are held in this process, kept in step with the
// system's own start-up and clean-up; never below zero, so that a clean-up without its start-up
// cannot make the lookup answer when nothing is started. Safe from any thread: a plan opens and
// closes links on many threads at once.
class TStartupCount {
public:
    // Runs the system's start-up (0 on success) and counts it, as one step.
    template <typename TStart>
    int Add(TStart start) {
        const std::unique_lock hold(Lock);
        const int result = start();
        if (result == 0) {
            ++Count;
        }
        return result;
    }

    // Uncounts one start-up and runs the system's clean-up for it, as one step; nothing when
    // none is held.
    template <typename TCleanUp>
    void Release(TCleanUp cleanUp) {
        const std::unique_lock hold(Lock);
        if (Count > 0) {
            --Count;
            cleanUp();
        }
    }

    // Runs the lookup only while a start-up is held, and holds off every clean-up until it is
    // done, so that the last clean-up cannot end the layer under it. Lookups run side by side.
    template <typename TLookup>
    std::optional<TIPv4Address> WhileHeld(TLookup lookup) {
        const std::shared_lock hold(Lock);
        if (Count == 0) {
            return std::nullopt;
        }
        return lookup();
    }

    int Held() const {
        const std::shared_lock hold(Lock);
        return Count;
    }

private:
    mutable std::shared_mutex Lock;
    int Count = 0;
};

}  // namespace krt40
