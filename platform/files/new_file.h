// SPDX-License-Identifier: MIT
// Files created new, never over another, and named pipes held while they are written.
#pragma once

#include <filesystem>

namespace krt40 {

// Creates path as a new, empty file; false when anything is there already or it cannot be
// created. Nothing that was there is touched.
bool CreateNewFile(const std::filesystem::path& path);

// This process's number, to tell its files from another run's.
unsigned long ProcessNumber();

// Looks at a file that is no plain file before it is opened to be written: a named pipe that no
// one reads would keep that open waiting for ever. While the hold lives the pipe has a writer,
// so that opening it again does not wait and its reader sees no end in between. Windows has no
// such pipes.
class TPipeWriterHold {
public:
    explicit TPipeWriterHold(const std::filesystem::path& path);
    // NOLINTNEXTLINE(performance-trivially-destructible): trivial on Windows only.
    ~TPipeWriterHold();
    TPipeWriterHold(const TPipeWriterHold&) = delete;
    TPipeWriterHold& operator=(const TPipeWriterHold&) = delete;

    // A named pipe with no reader.
    bool NoReader() const { return Unread; }

private:
    int Descriptor = -1;
    bool Unread = false;
};

}  // namespace krt40
