// SPDX-License-Identifier: MIT
// A plan's host names looked up side by side, all of them within one limit of time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_file.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// How the wait for the lookups passes time: the steady clock, or a test's own, so that the limit
// can be reached without waiting for it.
class TLookupClock {
public:
    using TTime = std::chrono::steady_clock::time_point;

    virtual ~TLookupClock() = default;
    virtual TTime Now() = 0;
    // With lock held, waits until more than seen lookups have ended, or until comes. ended counts
    // them (under lock), and changed is told each time one ends.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                           TTime until, const std::function<std::size_t()>& ended,
                           std::size_t seen) = 0;
};

// The steady clock's.
TLookupClock& SteadyLookupClock();

// One name's lookup, called from several threads at once. It may take as long as the system's
// resolver does; a lookup left behind at the limit keeps its copy of this, and whatever that
// holds, until it ends.
using TNameLookup = std::function<std::optional<TIPv4Address>(const std::string&)>;

// How far the lookups are, told as each name ends and as each second of waiting passes.
struct TLookupProgress {
    std::size_t Done = 0;
    std::size_t Total = 0;
    // Whole seconds waited so far.
    int Seconds = 0;
    // Told because a second passed, not because a name ended.
    bool SecondPassed = false;
};

// Looks the names up side by side, up to jobs at once (fewer when the system allows fewer
// threads), since each lookup may wait seconds for its answer, and waits for them at most limit
// in all. Progress is told on this thread: once at the start, once for each name that ends, in
// order of count, and once for each whole second passed before the end. Names without an answer
// by the limit are Unanswered; their lookups are left to end by themselves. Where the system gives
// no thread at all, this thread looks the names up itself, one after another, without the limit.
TNamesFound ResolveNames(const std::vector<std::string>& names, int jobs, TNameLookup lookup,
                         TLookupClock& clock,
                         const std::function<void(const TLookupProgress&)>& progress,
                         std::chrono::seconds limit = NameLookupLimit);

}  // namespace krt40
