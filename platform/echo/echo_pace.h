// SPDX-License-Identifier: MIT
// An echo schedule's figures as every backend's run keeps them.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/echo/echo_probe.h"

namespace krt40 {

// At least one request and a time of at least a millisecond for them, spread evenly over it, and
// a time for ARP no shorter than that.
struct TEchoPace {
    explicit TEchoPace(const TEchoSchedule& schedule)
        : Tries(std::max(schedule.Tries, 1)),
          Timeout(std::max(schedule.Timeout, std::chrono::milliseconds(1))),
          ArpTimeout(std::max(schedule.ArpTimeout, Timeout)),
          Interval(Timeout / Tries) {}

    int Tries;
    std::chrono::milliseconds Timeout;
    std::chrono::milliseconds ArpTimeout;
    std::chrono::steady_clock::duration Interval;
};

}  // namespace krt40
