// SPDX-License-Identifier: MIT
// What a path given to the program is beyond a file's name: which of this process's open
// descriptors it names, so that an output there is written through it rather than replaced, and
// whether reading it may wait for someone.
#pragma once

#include <optional>
#include <string>

namespace krt40 {

// The descriptor a path names by its name: /dev/stdin, /dev/stdout and /dev/stderr, /dev/fd/N,
// and /proc/self/fd/N (also with this process's own number or thread-self in place of self).
// Nothing for any other path, and on Windows, which has no such names.
std::optional<int> DescriptorByName(const std::string& path);

// Whether the path is the very file the open descriptor is, as the system numbers files, and a
// file that holds or passes on what is written to it (a plain file or a pipe): a device opened
// anew by its path takes nothing from the stream that holds it open too. False where either
// cannot be looked at.
bool IsFileOfDescriptor(const std::string& path, int descriptor);

// Whether reading the path may wait for someone: a named pipe for its writer, a terminal for a
// person typing. Windows names neither by path.
bool ReadingMayWait(const std::string& path);

}  // namespace krt40
