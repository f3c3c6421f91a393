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
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return std::nullopt;
    }
    return TDurableFile(descriptor, static_cast<std::uintmax_t>(status.st_size));
}

TDurableFile::TDurableFile(TDurableFile&& other) noexcept
    : Descriptor(std::exchange(other.Descriptor, -1)), Size(other.Size) {}

TDurableFile& TDurableFile::operator=(TDurableFile&& other) noexcept {
    if (this != &other) {
        Close();
        Descriptor = std::exchange(other.Descriptor, -1);
        Size = other.Size;
    }
    return *this;
}

TDurableFile::~TDurableFile() {
    Close();
}

bool TDurableFile::Append(std::string_view text) {
    std::size_t taken = 0;
    while (taken < text.size()) {
        const ssize_t written = ::write(Descriptor, text.data() + taken, text.size() - taken);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (taken > 0) {
                static_cast<void>(::ftruncate(Descriptor, static_cast<off_t>(Size)));
            }
            return false;
        }
        taken += static_cast<std::size_t>(written);
    }
    Size += taken;
    return true;
}

bool TDurableFile::Sync() {
    return ::fdatasync(Descriptor) == 0;
}

bool TDurableFile::Close() {
    if (Descriptor < 0) {
        return true;
    }
    return ::close(std::exchange(Descriptor, -1)) == 0;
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
