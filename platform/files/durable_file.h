// SPDX-License-Identifier: MIT
// Files written so that what they hold outlives the process at once, and a power cut once
// synced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace krt40 {

class TDurableFile {
public:
    // Opens path to append to it, creating it when it is not there; nothing when it cannot be.
    static std::optional<TDurableFile> OpenAppend(const std::filesystem::path& path);

    TDurableFile(TDurableFile&& other) noexcept;
    TDurableFile& operator=(TDurableFile&& other) noexcept;
    ~TDurableFile();

    // Appends the text in one write, which the system finishes even if the process is killed
    // meanwhile. When not all of it is taken (a full disk), what was is cut off again, so that
    // the file ends with the last whole text, and false is given.
    bool Append(std::string_view text);
    // Hands what was written to the disk; may run beside Append.
    bool Sync();
    // False when the system reports that earlier writes failed after all.
    bool Close();

private:
    TDurableFile(int descriptor, std::uintmax_t size) : Descriptor(descriptor), Size(size) {}

    int Descriptor = -1;
    std::uintmax_t Size = 0;
};

// Hands the folder's list of names to the disk, after a file has been renamed into it; Windows
// does so with the rename.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace krt40
