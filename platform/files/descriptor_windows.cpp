// SPDX-License-Identifier: MIT
// Closing a descriptor of the C runtime on Windows.
#include <io.h>

#include "platform/files/descriptor.h"

namespace krt40 {

bool TDescriptor::Close() {
    return Descriptor < 0 || ::_close(std::exchange(Descriptor, -1)) == 0;
}

}  // namespace krt40
