// SPDX-License-Identifier: MIT
// The process's limit on open descriptors, raised for a plan's many sockets.
#pragma once

#include <cstddef>

namespace krt40 {

// Raises the process's soft limit on open descriptors to at least wanted, as far as the hard
// limit allows; where there is no such limit, does nothing. A plan that still meets the limit
// runs fewer exchanges at once.
void RaiseDescriptorLimit(std::size_t wanted);

}  // namespace krt40
