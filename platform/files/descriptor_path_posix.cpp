// SPDX-License-Identifier: MIT
// The names of open descriptors on Linux and other POSIX systems, and files compared by number.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "platform/files/descriptor_path.h"

namespace krt40 {
namespace {

// The number that ends the path after prefix, digits only.
std::optional<int> NumberAfter(std::string_view path, std::string_view prefix) {
    // Refusing an empty remainder here also makes digits.front() below valid.
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = path.substr(prefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character that does not fit, so "3x" reads as 3 without an
    // error and only end shows the rest. A number too large for int comes back as an error.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '+') {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<int> DescriptorByName(const std::string& path) {
    if (path == "/dev/stdin") {
        return STDIN_FILENO;
    }
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    // Needs a name of its own, because the list below holds only a view of it.
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (const std::optional<int> number = NumberAfter(path, prefix)) {
            return number;
        }
    }
    return std::nullopt;
}

bool IsFileOfDescriptor(const std::string& path, int descriptor) {
    struct stat file {};
    struct stat open {};
    // stat follows symbolic links, so a link to the descriptor's file counts as that file.
    if (::stat(path.c_str(), &file) != 0 || ::fstat(descriptor, &open) != 0) {
        return false;
    }
    const bool holds = S_ISREG(open.st_mode) || S_ISFIFO(open.st_mode);
    // Inode numbers are unique only within one device, so both numbers must agree.
    return holds && file.st_dev == open.st_dev && file.st_ino == open.st_ino;
}

bool ReadingMayWait(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    if (S_ISFIFO(status.st_mode)) {
        return true;
    }
    if (!S_ISCHR(status.st_mode)) {
        return false;
    }
    // isatty needs an open descriptor. O_NONBLOCK keeps the opening from waiting on a serial line,
    // and O_NOCTTY keeps the terminal from becoming this process's controlling one. Named pipes
    // have already returned above.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool terminal = descriptor >= 0 && ::isatty(descriptor) == 1;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return terminal;
}

}  // namespace krt40
