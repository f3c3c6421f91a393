// SPDX-License-Identifier: MIT
// Writes to pipes, terminals, devices and inherited descriptors on POSIX systems, each wait in
// slices short enough to notice a request to end the program at once.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files/stream_out.h"

namespace krt40 {
namespace {

constexpr int WaitSlice = 100;
constexpr std::chrono::seconds WaitTold{1};

int OpenToWrite(const char* path) {
    // Without waiting, so that a full pipe or a stopped terminal says so instead of holding the
    // write; never the controlling terminal of the process.
    return ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

TStreamOut TStreamOut::Open(const std::filesystem::path& path, std::optional<TOpenFault>& fault) {
    const int descriptor = OpenToWrite(path.c_str());
    if (descriptor < 0) {
        struct stat status {};
        const bool pipe =
            errno == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
        fault = pipe ? TOpenFault::NoReader : TOpenFault::Failed;
        return {};
    }
    fault.reset();
    return {descriptor, false};
}

std::optional<TStreamOut> TStreamOut::OfDescriptor(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 ||
        (::fcntl(descriptor, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        return std::nullopt;
    }
    // A pipe or a terminal is opened anew, to wait on a description of this program's own:
    // made non-blocking, the shared one would make the writes of others sharing it fail.
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        const std::string own = "/proc/self/fd/" + std::to_string(descriptor);
        if (const int reopened = OpenToWrite(own.c_str()); reopened >= 0) {
            return TStreamOut(reopened, false);
        }
    }
    // A plain file keeps its place and its appending by sharing the description.
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) {
        return std::nullopt;
    }
    return TStreamOut(copy, S_ISSOCK(status.st_mode));
}

bool TStreamOut::IsTerminal() const {
    return Descriptor && ::isatty(Descriptor.Get()) == 1;
}

TStreamWrite TStreamOut::Write(std::string_view text, const TStreamPatience& patience) {
    const auto requests = [&patience] { return patience.Requests ? patience.Requests() : 0U; };
    const unsigned before = requests();
    auto taken = std::chrono::steady_clock::now();
    bool told = false;
    while (!text.empty()) {
        const ssize_t written =
            Socket ? ::send(Descriptor.Get(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                   : ::write(Descriptor.Get(), text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            taken = std::chrono::steady_clock::now();
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return TStreamWrite::Failed;
        }
        if (requests() != before) {
            return TStreamWrite::Stopped;
        }
        const auto waited = std::chrono::steady_clock::now() - taken;
        if (waited >= patience.Stall) {
            return TStreamWrite::Stalled;
        }
        if (!told && waited >= WaitTold && patience.Waiting) {
            told = true;
            patience.Waiting();
        }
        pollfd ready{Descriptor.Get(), POLLOUT, 0};
        static_cast<void>(::poll(&ready, 1, WaitSlice));
    }
    return TStreamWrite::Whole;
}

}  // namespace krt40
