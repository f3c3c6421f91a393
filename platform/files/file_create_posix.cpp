// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/file_create.h"

namespace krt40 {

// Checks and creates in one step through O_EXCL, so two processes trying one name cannot both
// succeed; even a dangling link counts as taken.
bool CreateNewFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return false;
    }
    return ::close(descriptor) == 0;
}

unsigned long ProcessNumber() {
    return static_cast<unsigned long>(::getpid());
}

}  // namespace krt40
