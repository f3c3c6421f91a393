// SPDX-License-Identifier: MIT
#include <unistd.h>

#include "platform/console.h"

namespace krt40 {

bool IsTerminal(TStandardStream stream) {
    const int fd = stream == TStandardStream::Input    ? STDIN_FILENO
                   : stream == TStandardStream::Output ? STDOUT_FILENO
                                                       : STDERR_FILENO;
    return ::isatty(fd) == 1;
}

// Terminals here take UTF-8 as it is.
void PrepareConsoleForUtf8() {}

}  // namespace krt40
