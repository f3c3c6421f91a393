// SPDX-License-Identifier: MIT
// The Qt window's wait while the command waits for the device.
#pragma once

#include <chrono>

namespace krt40 {

// Spends the interval inside Qt's event loop, handling events as they arrive, then handles what
// is pending. Returns after the interval even when the application has been asked to quit.
void WaitInEventLoop(std::chrono::milliseconds interval);

}  // namespace krt40
