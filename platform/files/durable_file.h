// SPDX-License-Identifier: MIT
// Files written so that what they hold outlives the process at once, and a power cut once
// synced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/files/descriptor.h"

namespace krt40 {

class TDurableFile {
public:
    // Opens path to append to it, creating it when it is not there; nothing when it cannot be.
    static std::optional<TDurableFile> OpenAppend(const std::filesystem::path& path);

    // Appends the text in one write, which the system finishes even if the process is killed
    // meanwhile. When not all of it is taken (a full disk), what was is cut off again, so that
    // the file ends with the last whole text, and false is given.
    bool Append(std::string_view text);
    // Hands what was written to the disk; may run beside Append.
    bool Sync();
    // False when the system reports that earlier writes failed after all.
    bool Close() { return File.Close(); }

private:
    TDurableFile(TDescriptor file, std::uintmax_t size) : File(std::move(file)), Size(size) {}

    TDescriptor File;
    std::uintmax_t Size = 0;
};

// Hands the folder's list of names to the disk, after a file has been renamed into it; Windows
// does so with the rename.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace krt40
