// SPDX-License-Identifier: MIT
// Measures the device exchange on loopback against the emulator in this process:
// the acknowledged exchange's latency, the time to give up on a silent device, and the CPU
// that the waiting thread spends meanwhile. Run: build/release/bench/exchange_bench
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "protocol/device_exchange.h"
#include "protocol/typed_address.h"
#include "tools/emulator/emulator_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using krt40::TEmulatorOptions;

// CPU time of the calling thread alone, in seconds. Time spent blocked does not count, and neither
// does the work of the emulator's thread.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The same for all threads of the process, so the emulator's share is in it.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Sleeps as the protocol does, and notes when the first send left.
class TTimedWait final : public krt40::TExchangeEvents {
public:
    void WaitBeforePoll() override { Sleep.WaitBeforePoll(); }
    void BeforeSend(int attempt, std::span<const std::uint8_t>) override {
        // Attempts count from 1. Later sends leave the stamp alone, so a measured time spans the
        // resends too.
        if (attempt == 1) {
            FirstSend = Clock::now();
        }
    }
    Clock::time_point FirstSend;

private:
    krt40::TSleepingWait Sleep;
};

}  // namespace

int main() {
    constexpr const char* Device = "127.0.20.1";
    const krt40::TSetAddressRequest request =
        krt40::BuildSetAddressRequest(krt40::ParseIPAddress("10.1.2.100"));
    {
        // The emulator lives only in this block, so it is gone before the next block starts
        // another on the same address.
        krt40::TEmulatorThread emulator(Device);
        std::vector<double> latencies;
        for (int i = 0; i < 20; ++i) {
            // A new link for each run. Opening it is not measured, because the clock starts in
            // BeforeSend.
            krt40::TDeviceLink link = krt40::OpenDeviceLink(Device);
            TTimedWait wait;
            krt40::SendRequest(link, request, wait);
            latencies.push_back(Milliseconds(Clock::now() - wait.FirstSend));
        }
        std::sort(latencies.begin(), latencies.end());
        // The median of 20 sorted values is the mean of those at 9 and 10; a change of the run
        // count must change these indexes too.
        std::printf(
            "acknowledged exchange, 20 runs: median %.2f ms, max %.2f ms (goal: median <= 101 "
            "ms)\n",
            (latencies[9] + latencies[10]) / 2, latencies.back());
    }
    {
        TEmulatorOptions silent;
        silent.Silent = true;
        krt40::TEmulatorThread emulator(Device, silent);
        krt40::TDeviceLink link = krt40::OpenDeviceLink(Device);
        TTimedWait wait;
        const double threadStart = ThreadCpuSeconds();
        const double processStart = ProcessCpuSeconds();
        // Giving up arrives here as EAbort, the expected end of this run, so it is swallowed and
        // the figures are taken right after.
        try {
            krt40::SendRequest(link, request, wait);
        } catch (const krt40::EAbort&) {
        }
        const double wall = Milliseconds(Clock::now() - wait.FirstSend);
        const double threadCpu = ThreadCpuSeconds() - threadStart;
        const double processCpu = ProcessCpuSeconds() - processStart;
        // Dividing by 60 gives percent of 6000 ms: a wall time of 6060 ms prints +1.00 %.
        std::printf(
            "silent device: gave up after %.1f ms, %+.2f %% of 6000 ms (goal: within +2 %%)\n",
            wall, (wall - 6000) / 60);
        // CPU is in seconds and wall in milliseconds, so the factor 1e5 is 1000 for the unit times
        // 100 for percent: 0.006 s over 6000 ms is 0.1 %.
        std::printf(
            "CPU over the wait: waiting thread %.3f ms = %.3f %% of one core; "
            "whole process incl. emulator %.3f %% (goal: <= 1 %%)\n",
            threadCpu * 1e3, threadCpu * 1e5 / wall, processCpu * 1e5 / wall);
    }
    return 0;
}
