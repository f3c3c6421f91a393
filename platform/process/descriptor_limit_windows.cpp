// SPDX-License-Identifier: MIT
#include "platform/process/descriptor_limit.h"

namespace krt40 {

// Winsock sockets are not counted against a per-process limit that a program could raise.
std::size_t RaiseDescriptorLimit(std::size_t) {
    return NoDescriptorLimit;
}

}  // namespace krt40
