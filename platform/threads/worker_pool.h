// SPDX-License-Identifier: MIT
// A few worker threads that share a count of jobs, and what is done where none can be started.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace krt40 {

// How the pool starts a thread: the system's way, or a test's that fails as the system may.
using TThreadStart = std::function<std::thread(std::function<void()>)>;

// A thread running body; std::system_error where the system gives none.
std::thread StartThread(std::function<void()> body);

// Jobs 0 to count - 1 on at most threads threads, fewer where the system gives fewer, each
// thread taking the next job not taken yet until none is left or the pool is closed; each job
// runs once at the most. Where the system gives no thread at all, no job runs until RunHere. A
// job that throws closes the pool, and the first exception thrown is thrown again by Join or
// RunHere.
class TWorkerPool {
public:
    TWorkerPool(std::size_t count, std::size_t threads, std::function<void(std::size_t)> job,
                const TThreadStart& start = StartThread);
    // Closes the pool and waits for its threads, unless they were left to themselves.
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // How many threads were started.
    std::size_t Threads() const { return Workers.size(); }

    // The jobs not taken yet, one after another on the calling thread: where no thread could be
    // started, the jobs are done all the same, only not side by side.
    void RunHere();
    // No job is taken once this returns; those running go on.
    void Close();
    // Waits for the threads to end.
    void Join();
    // Leaves the threads to end by themselves; a job that cannot be called off keeps what it
    // holds until it ends, and an exception it throws then is nobody's.
    void Detach();

private:
    struct TShared;

    void JoinWorkers();

    std::shared_ptr<TShared> Shared;
    std::vector<std::thread> Workers;
};

}  // namespace krt40
