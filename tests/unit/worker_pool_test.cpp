// SPDX-License-Identifier: MIT
// The worker pool: every job once with its result in its own place, no more threads than asked
// or given, the fallback where the system gives none, and what closing, an exception in a job
// and leaving the threads to themselves do.
#include "platform/threads/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace krt40 {
namespace {

// Starts threads as the system does until it has started allowed of them, then fails as a
// system out of threads does.
TThreadStart StartAtMost(std::size_t allowed) {
    auto started = std::make_shared<std::size_t>(0);
    return [started, allowed](std::function<void()> body) {
        if (*started == allowed) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++*started;
        return std::thread(std::move(body));
    };
}

constexpr std::size_t Unbounded = static_cast<std::size_t>(-1);

struct TStartCase {
    const char* Name;
    std::size_t Jobs;
    std::size_t ThreadsAsked;
    // How many threads the system gives.
    std::size_t ThreadsGiven;
    std::size_t Threads;
};

const TStartCase StartCases[] = {
    {"MoreJobsThanThreads", 40, 4, Unbounded, 4},
    {"FewerJobsThanThreads", 3, 16, Unbounded, 3},
    {"NoJobs", 0, 4, Unbounded, 0},
    {"SystemGivesFewer", 40, 8, 2, 2},
    {"SystemGivesOne", 40, 8, 1, 1},
    {"SystemGivesNone", 40, 8, 0, 0},
};

class WorkerPoolStartTest : public ::testing::TestWithParam<TStartCase> {};

// Whatever threads there are, and on this thread where there are none, each job runs once and
// leaves its result in its own place.
TEST_P(WorkerPoolStartTest, EveryJobRunsOnceWithItsResultInItsPlace) {
    const TStartCase& testCase = GetParam();
    std::vector<std::size_t> results(testCase.Jobs, 0);
    std::vector<std::atomic<int>> runs(testCase.Jobs);
    std::atomic<std::size_t> running{0};
    std::atomic<std::size_t> mostAtOnce{0};
    TWorkerPool pool(
        testCase.Jobs, testCase.ThreadsAsked,
        [&](std::size_t index) {
            const std::size_t now = ++running;
            std::size_t most = mostAtOnce;
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            ++runs[index];
            results[index] = index * 7;
            --running;
        },
        StartAtMost(testCase.ThreadsGiven));
    EXPECT_EQ(pool.Threads(), testCase.Threads);
    if (pool.Threads() == 0) {
        pool.RunHere();
    }
    pool.Join();
    for (std::size_t i = 0; i < testCase.Jobs; ++i) {
        EXPECT_EQ(runs[i], 1) << "job " << i;
        EXPECT_EQ(results[i], i * 7) << "job " << i;
    }
    EXPECT_LE(mostAtOnce, std::max<std::size_t>(testCase.Threads, 1));
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkerPoolStartTest, ::testing::ValuesIn(StartCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// One thread, or this one where the system gives none, takes the jobs one after another in
// order.
TEST(WorkerPoolTest, OneThreadAndTheFallbackTakeTheJobsInOrder) {
    for (const std::size_t given : {Unbounded, std::size_t{0}}) {
        SCOPED_TRACE(given);
        std::vector<std::size_t> order;
        std::vector<std::thread::id> where;
        TWorkerPool pool(
            6, 1,
            [&](std::size_t index) {
                order.push_back(index);
                where.push_back(std::this_thread::get_id());
            },
            StartAtMost(given));
        if (pool.Threads() == 0) {
            pool.RunHere();
        }
        pool.Join();
        EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
        const bool here = std::ranges::all_of(
            where, [](std::thread::id id) { return id == std::this_thread::get_id(); });
        EXPECT_EQ(here, given == 0);
    }
}

// The first three jobs wait for each other: they end only if the three threads run side by
// side. They meet under a lock, since a latch's wait can miss its wake-up with the MinGW
// runtime.
TEST(WorkerPoolTest, TheThreadsRunSideBySide) {
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    std::atomic<int> ran{0};
    TWorkerPool pool(12, 3, [&](std::size_t index) {
        if (index < 3) {
            std::unique_lock hold(lock);
            ++arrived;
            changed.notify_all();
            changed.wait(hold, [&] { return arrived == 3; });
        }
        ++ran;
    });
    ASSERT_EQ(pool.Threads(), 3U);
    pool.Join();
    EXPECT_EQ(ran, 12);
}

// A job that throws ends the taking of jobs; its exception reaches the caller, whether the job
// ran on a thread or on the caller's.
TEST(WorkerPoolTest, AnExceptionInAJobClosesThePoolAndReachesTheCaller) {
    for (const std::size_t given : {Unbounded, std::size_t{0}}) {
        SCOPED_TRACE(given);
        std::vector<std::size_t> ran;
        TWorkerPool pool(
            10, 1,
            [&](std::size_t index) {
                ran.push_back(index);
                if (index == 3) {
                    throw std::runtime_error("job 3");
                }
            },
            StartAtMost(given));
        try {
            if (pool.Threads() == 0) {
                pool.RunHere();
            }
            pool.Join();
            ADD_FAILURE() << "the exception was lost";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "job 3");
        }
        EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2, 3}));
    }
}

// A job a test holds until it lets it end, and the word that it has begun and ended.
struct THeldJob {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Began = false;
    bool Released = false;
    bool Ended = false;

    void Run() {
        std::unique_lock hold(Lock);
        Began = true;
        Changed.notify_all();
        Changed.wait(hold, [this] { return Released; });
        Ended = true;
        Changed.notify_all();
    }

    void WaitUntilBegun() {
        std::unique_lock hold(Lock);
        Changed.wait(hold, [this] { return Began; });
    }

    void Release() {
        const std::lock_guard hold(Lock);
        Released = true;
        Changed.notify_all();
    }

    void WaitUntilEnded() {
        std::unique_lock hold(Lock);
        Changed.wait(hold, [this] { return Ended; });
    }
};

TEST(WorkerPoolTest, NoJobIsTakenOnceThePoolIsClosed) {
    THeldJob held;
    std::atomic<int> others{0};
    TWorkerPool pool(5, 1, [&](std::size_t index) {
        if (index == 0) {
            held.Run();
        } else {
            ++others;
        }
    });
    held.WaitUntilBegun();
    pool.Close();
    held.Release();
    pool.Join();
    EXPECT_EQ(others, 0);
}

// A pool whose threads were left to themselves goes at once, while a job still runs; the job
// keeps what it holds, and the pool's own state, until it ends.
TEST(WorkerPoolTest, ALeftJobKeepsWhatItHoldsAfterThePoolHasGone) {
    const auto held = std::make_shared<THeldJob>();
    {
        TWorkerPool pool(1, 1, [held](std::size_t) { held->Run(); });
        held->WaitUntilBegun();
        pool.Detach();
    }
    held->Release();
    held->WaitUntilEnded();
}

}  // namespace
}  // namespace krt40
