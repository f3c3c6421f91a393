// SPDX-License-Identifier: MIT
// Looks a plan's names up on threads of their own, and waits for them second by second.
#include "plan/plan_names.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/threads/worker_pool.h"

namespace krt40 {
namespace {

class TSteadyLookupClock final : public TLookupClock {
public:
    TTime Now() override { return std::chrono::steady_clock::now(); }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                   TTime until, const std::function<std::size_t()>& ended,
                   std::size_t seen) override {
        changed.wait_until(lock, until, [&] { return ended() > seen; });
    }
};

enum class TAnswer { Awaited, Found, NotFound };

// What the lookups share with the wait for them. A lookup the system does not answer cannot be
// called off: a thread left in one keeps this, with the lookup and all it holds, until it ends.
struct TLookups {
    TLookups(std::vector<std::string> names, TNameLookup lookup)
        : Names(std::move(names)),
          Lookup(std::move(lookup)),
          Answers(Names.size(), TAnswer::Awaited),
          Addresses(Names.size()) {}

    void LookUp(std::size_t index) {
        const std::optional<TIPv4Address> address = Lookup(Names[index]);
        {
            const std::lock_guard hold(Lock);
            Answers[index] = address ? TAnswer::Found : TAnswer::NotFound;
            Addresses[index] = address.value_or(TIPv4Address());
            ++Ended;
        }
        Changed.notify_all();
    }

    const std::vector<std::string> Names;
    const TNameLookup Lookup;
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<TAnswer> Answers;
    std::vector<TIPv4Address> Addresses;
    std::size_t Ended = 0;
};

}  // namespace

TLookupClock& SteadyLookupClock() {
    static TSteadyLookupClock clock;
    return clock;
}

TNamesFound ResolveNames(const std::vector<std::string>& names, int jobs, TNameLookup lookup,
                         TLookupClock& clock,
                         const std::function<void(const TLookupProgress&)>& progress,
                         std::chrono::seconds limit) {
    const auto lookups = std::make_shared<TLookups>(names, std::move(lookup));
    const std::size_t total = names.size();
    TWorkerPool workers(total, static_cast<std::size_t>(std::max(jobs, 1)),
                        [lookups](std::size_t index) { lookups->LookUp(index); });
    if (workers.Threads() == 0) {
        workers.RunHere();
    }
    const TLookupClock::TTime start = clock.Now();
    std::unique_lock lock(lookups->Lock);
    const std::function<std::size_t()> ended = [&lookups] { return lookups->Ended; };
    std::size_t seen = 0;
    int seconds = 0;
    progress({0, total, 0, false});
    while (seen < total) {
        const TLookupClock::TTime next = start + std::min(std::chrono::seconds(seconds + 1), limit);
        clock.WaitUntil(lock, lookups->Changed, next, ended, seen);
        while (seen < lookups->Ended) {
            progress({++seen, total, seconds, false});
        }
        if (seen < total && clock.Now() >= next) {
            if (std::chrono::seconds(++seconds) >= limit) {
                break;
            }
            progress({seen, total, seconds, true});
        }
    }
    // No further name is started.
    workers.Close();
    TNamesFound found;
    for (std::size_t i = 0; i < total; ++i) {
        if (lookups->Answers[i] == TAnswer::Found) {
            found.Addresses.emplace(lookups->Names[i], lookups->Addresses[i]);
        } else if (lookups->Answers[i] == TAnswer::Awaited) {
            found.Unanswered.insert(lookups->Names[i]);
        }
    }
    lock.unlock();
    // With every lookup ended the threads are ending too; one still in a lookup is left to it.
    if (found.Unanswered.empty()) {
        workers.Join();
    } else {
        workers.Detach();
    }
    return found;
}

}  // namespace krt40
