// SPDX-License-Identifier: MIT
// Durable files on Windows: appends in one write, _commit to hand them to the disk.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/files/durable_file.h"

namespace krt40 {

// Appends through a C runtime descriptor while Size keeps the length up to the last whole text:
// read from the file at opening, raised only after a full write, and the length a partial write is
// cut back to.
std::optional<TDurableFile> TDurableFile::OpenAppend(const std::filesystem::path& path) {
    TDescriptor file(
        ::_wopen(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE));
    const __int64 size = file ? ::_filelengthi64(file.Get()) : -1;
    if (size < 0) {
        return std::nullopt;
    }
    return TDurableFile(std::move(file), static_cast<std::uintmax_t>(size));
}

bool TDurableFile::Append(std::string_view text) {
    std::size_t taken = 0;
    while (taken < text.size()) {
        // _write reports its count as an int, so a text of 3 GiB goes as 2147483647 bytes, then
        // 1073741825.
        const auto part =
            static_cast<unsigned>(std::min<std::size_t>(text.size() - taken, INT_MAX));
        const int written = ::_write(File.Get(), text.data() + taken, part);
        if (written <= 0) {
            if (taken > 0) {
                static_cast<void>(::_chsize_s(File.Get(), static_cast<__int64>(Size)));
            }
            return false;
        }
        taken += static_cast<std::size_t>(written);
    }
    Size += taken;
    return true;
}

bool TDurableFile::Sync() {
    return ::_commit(File.Get()) == 0;
}

// MoveOver's MOVEFILE_WRITE_THROUGH already waits for the rename to reach the disk.
void SyncFolder(const std::filesystem::path&) {}

}  // namespace krt40
