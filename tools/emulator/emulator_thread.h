// SPDX-License-Identifier: MIT
// The stand-in device on a thread of its own, for tests and measurements.
#pragma once

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "protocol/typed_address.h"
#include "tools/emulator/emulator.h"

namespace krt40 {

// The emulator serving on its own thread for as long as the object lives, for tests and
// measurements in one process. It is bound before the constructor returns, so requests sent
// afterwards are never lost. A test may give the sockets layer it serves through, to watch it.
class TEmulatorThread {
public:
    TEmulatorThread(const std::string& address, TEmulatorOptions options = {},
                    TSocketsLayer& sockets = SystemSockets())
        : Options(WithAddress(address, options)), Emulator(Options, Output, sockets) {
        Emulator.Open();
        Thread = std::thread([this] { Emulator.Run(Stop); });
    }
    ~TEmulatorThread() { Join(); }
    TEmulatorThread(const TEmulatorThread&) = delete;
    TEmulatorThread& operator=(const TEmulatorThread&) = delete;

    // Stops serving; counts and the log may be read afterwards.
    void Join() {
        Stop.store(true);
        if (Thread.joinable()) {
            Thread.join();
        }
    }
    // Waits until count good requests have been taken, a minute at most: one sent last may still
    // be on its way to this thread when its sender is done.
    void WaitForRequests(int count) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (Emulator.RequestsAccepted() < count && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int DatagramsSeen() const { return Emulator.DatagramsSeen(); }
    int RequestsAccepted() const { return Emulator.RequestsAccepted(); }
    std::string Log() const { return Output.str(); }

private:
    static TEmulatorOptions WithAddress(const std::string& address, TEmulatorOptions options) {
        options.Listen.Address = ParseIPAddress(address);
        return options;
    }

    TEmulatorOptions Options;
    std::ostringstream Output;
    TEmulator Emulator;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

}  // namespace krt40
