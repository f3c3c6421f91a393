// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "platform/files/new_file.h"

namespace krt40 {

// Claims a file name by creating an empty file there: _O_EXCL makes the open fail when the path
// exists, and a failed close counts as failure too. ProcessNumber gives the process id.
bool CreateNewFile(const std::filesystem::path& path) {
    const int descriptor =
        ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return false;
    }
    return ::_close(descriptor) == 0;
}

unsigned long ProcessNumber() {
    return static_cast<unsigned long>(::_getpid());
}

}  // namespace krt40
