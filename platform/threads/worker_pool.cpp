// SPDX-License-Identifier: MIT
// The worker threads, each taking the next job under one lock, and their fallback.
#include "platform/threads/worker_pool.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace krt40 {

// What the threads share with the pool; a thread left to itself keeps it until it ends.
struct TWorkerPool::TShared {
    TShared(std::size_t count, std::function<void(std::size_t)> job)
        : Count(count), Job(std::move(job)) {}

    // Runs jobs until none is left or the pool is closed; a job's exception closes it.
    void Work() {
        while (true) {
            std::size_t index = 0;
            {
                const std::lock_guard hold(Lock);
                if (Closed || Next == Count) {
                    return;
                }
                index = Next++;
            }
            try {
                Job(index);
            } catch (...) {
                const std::lock_guard hold(Lock);
                if (!Failure) {
                    Failure = std::current_exception();
                }
                Closed = true;
            }
        }
    }

    void ThrowFailure() {
        std::exception_ptr failure;
        {
            const std::lock_guard hold(Lock);
            failure = std::exchange(Failure, nullptr);
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    const std::size_t Count;
    const std::function<void(std::size_t)> Job;
    std::mutex Lock;
    std::size_t Next = 0;
    bool Closed = false;
    std::exception_ptr Failure;
};

std::thread StartThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

TWorkerPool::TWorkerPool(std::size_t count, std::size_t threads,
                         std::function<void(std::size_t)> job, const TThreadStart& start)
    : Shared(std::make_shared<TShared>(count, std::move(job))) {
    const std::size_t wanted = std::min(threads, count);
    Workers.reserve(wanted);
    try {
        while (Workers.size() < wanted) {
            Workers.push_back(start([shared = Shared] { shared->Work(); }));
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started share the jobs.
    }
}

TWorkerPool::~TWorkerPool() {
    Close();
    JoinWorkers();
}

void TWorkerPool::RunHere() {
    Shared->Work();
    Shared->ThrowFailure();
}

void TWorkerPool::Close() {
    const std::lock_guard hold(Shared->Lock);
    Shared->Closed = true;
}

void TWorkerPool::Join() {
    JoinWorkers();
    Shared->ThrowFailure();
}

void TWorkerPool::JoinWorkers() {
    for (std::thread& worker : Workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void TWorkerPool::Detach() {
    for (std::thread& worker : Workers) {
        if (worker.joinable()) {
            worker.detach();
        }
    }
}

}  // namespace krt40
