// SPDX-License-Identifier: MIT
// New files on Windows, made through the UTF-16 functions so that any name is the name given.
#include <windows.h>

#include "platform/files/file_create.h"

namespace krt40 {

bool CreateNewFile(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    return ::CloseHandle(file) != 0;
}

unsigned long ProcessNumber() {
    return ::GetCurrentProcessId();
}

}  // namespace krt40
