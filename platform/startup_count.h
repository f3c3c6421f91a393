#pragma once

#include <atomic>

namespace krt40 {

// How many start-ups of the sockets layer are held in this process; never below zero, so that a
// clean-up without its start-up cannot make the lookup answer when nothing is started. Safe from
// any thread: a plan opens and closes links on many threads at once.
class TStartupCount {
public:
    void Add() { ++Count; }
    void Release() {
        int held = Count.load();
        while (held > 0 && !Count.compare_exchange_weak(held, held - 1)) {
        }
    }
    int Held() const { return Count.load(); }

private:
    std::atomic<int> Count{0};
};

}  // namespace krt40
