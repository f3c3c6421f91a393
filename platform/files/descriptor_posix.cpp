// SPDX-License-Identifier: MIT
// Closing a descriptor on POSIX systems.
#include <unistd.h>

#include "platform/files/descriptor.h"

namespace krt40 {

bool TDescriptor::Close() {
    return Descriptor < 0 || ::close(std::exchange(Descriptor, -1)) == 0;
}

}  // namespace krt40
