// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/console/console.h"

namespace krt40 {

bool IsTerminal(TStandardStream stream) {
    const int fd = stream == TStandardStream::Input    ? STDIN_FILENO
                   : stream == TStandardStream::Output ? STDOUT_FILENO
                                                       : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

// Terminals here take UTF-8 as it is.
void PrepareConsoleForUtf8() {}

// Opened the other way round: standard input for writing only, the outputs for reading only.
// The lowest free number is taken, and the lower ones are taken already.
void KeepStandardStreamsTaken() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int taken = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
            if (taken >= 0 && taken != fd) {
                ::close(taken);
            }
        }
    }
}

}  // namespace krt40
