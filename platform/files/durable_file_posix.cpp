// SPDX-License-Identifier: MIT
// Durable files on POSIX systems: appends in one write, fdatasync, a folder synced by fsync.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/files/durable_file.h"

namespace krt40 {

std::optional<TDurableFile> TDurableFile::OpenAppend(const std::filesystem::path& path) {
    TDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    struct stat status {};
    if (!file || ::fstat(file.Get(), &status) != 0) {
        return std::nullopt;
    }
    return TDurableFile(std::move(file), static_cast<std::uintmax_t>(status.st_size));
}

bool TDurableFile::Append(std::string_view text) {
    std::size_t taken = 0;
    while (taken < text.size()) {
        const ssize_t written = ::write(File.Get(), text.data() + taken, text.size() - taken);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A row cut short is taken back, so that the next one starts on a line of its own;
            // where even that fails, the size kept is what the file holds.
            if (taken > 0 && ::ftruncate(File.Get(), static_cast<off_t>(Size)) != 0) {
                Size += taken;
            }
            return false;
        }
        taken += static_cast<std::size_t>(written);
    }
    Size += taken;
    return true;
}

bool TDurableFile::Sync() {
    return ::fdatasync(File.Get()) == 0;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        // A folder some systems cannot sync keeps the file all the same; only a power cut
        // right after could lose its new name.
        static_cast<void>(::fsync(descriptor));
        ::close(descriptor);
    }
}

}  // namespace krt40
