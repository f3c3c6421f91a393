// SPDX-License-Identifier: MIT
// Stand-in devices on consecutive addresses, one thread each.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "tools/emulator/emulator.h"

namespace krt40 {

// Devices on consecutive addresses, each an emulator of its own on its own thread, writing to
// one log; with one address it is the plain emulator.
class TEmulatorGroup {
public:
    TEmulatorGroup(const TEmulatorOptions& options, int count, std::ostream& log);

    // Binds every address; raises EAbort naming the first that fails.
    void Open();
    // Serves until stop is set, or until every device has finished (--exit-after).
    void Run(const std::atomic<bool>& stop);

    int DatagramsSeen() const;
    int RequestsAccepted() const;

private:
    std::mutex LogLock;
    THeldAnswers Held;
    std::vector<std::unique_ptr<TEmulator>> Devices;
};

}  // namespace krt40
