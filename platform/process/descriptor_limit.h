// SPDX-License-Identifier: MIT
// The process's limit on open descriptors, raised for a plan's many sockets.
#pragma once

#include <cstddef>
#include <limits>

namespace krt40 {

inline constexpr std::size_t NoDescriptorLimit = std::numeric_limits<std::size_t>::max();

// Raises the process's soft limit on open descriptors to at least wanted, as far as the hard
// limit allows, and gives the soft limit then in force; where there is no such limit, does
// nothing and gives NoDescriptorLimit. A plan that still meets the limit runs fewer exchanges
// at once.
std::size_t RaiseDescriptorLimit(std::size_t wanted);

}  // namespace krt40
