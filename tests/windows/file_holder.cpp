// SPDX-License-Identifier: MIT
// Holds a file open as a spreadsheet holds the one it shows, for the tests of krt40-setip:
//   file_holder PATH   opens PATH for reading and lets other programs only read it, says
//                      "held" on a line of its own, and holds the file until its standard
//                      input ends; exit 1 when the file cannot be opened
// The line is the sign to go on: a test reads it and never has to wait for a while.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: file_holder PATH\n", stderr);
        return 2;
    }
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: cannot open the file (error %lu)\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char byte = 0;
    DWORD read = 0;
    while (::ReadFile(input, &byte, 1, &read, nullptr) && read > 0) {
    }
    ::CloseHandle(file);
    return 0;
}
