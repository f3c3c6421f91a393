// SPDX-License-Identifier: MIT
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console/console.h"

namespace krt40 {

bool IsTerminal(TStandardStream stream) {
    FILE* file = stream == TStandardStream::Input    ? stdin
                 : stream == TStandardStream::Output ? stdout
                                                     : stderr;
    return ::_isatty(::_fileno(file)) != 0;
}

// The programs write UTF-8; the console shows it as such once its code pages say so.
void PrepareConsoleForUtf8() {
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
}

// The C runtime keeps the numbers of the standard streams for them even when they start
// closed, and sockets take no such numbers.
void KeepStandardStreamsTaken() {}

}  // namespace krt40
