// SPDX-License-Identifier: MIT
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/new_file.h"

namespace krt40 {

// Claims new names in one step with O_EXCL, and keeps a pipe's writing end open from constructor
// to destructor.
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

// O_NONBLOCK makes a pipe without a reader fail at once with ENXIO. Descriptor must stay declared
// before Unread, which reads the errno of that open.
TPipeWriterHold::TPipeWriterHold(const std::filesystem::path& path)
    : Descriptor(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)),
      Unread(Descriptor < 0 && errno == ENXIO) {}

TPipeWriterHold::~TPipeWriterHold() {
    if (Descriptor >= 0) {
        static_cast<void>(::close(Descriptor));
    }
}

}  // namespace krt40
