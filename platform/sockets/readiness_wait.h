// SPDX-License-Identifier: MIT
// The system's readiness wait, for the sockets backends to hand out.
#pragma once

#include <memory>

#include "platform/sockets/sockets.h"

namespace krt40 {

// Epoll on Linux, WSAPoll on Windows; none when the system refuses one.
std::unique_ptr<TReadinessWait> OpenSystemReadinessWait();

}  // namespace krt40
