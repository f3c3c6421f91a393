// SPDX-License-Identifier: MIT
// Files compared by volume and file index on Windows, which has no names for open descriptors.
#include <windows.h>

#include "platform/files/descriptor_path.h"
#include "platform/files/file_identity_windows.h"
#include "platform/files/file_path.h"

namespace krt40 {

std::optional<int> DescriptorByName(const std::string&) {
    return std::nullopt;
}

bool IsFileOfDescriptor(const std::string& path, int descriptor) {
    // Only the standard streams are ever asked about here: no path names another descriptor.
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (descriptor < 0 || descriptor > 2) {
        return false;
    }
    const HANDLE stream = ::GetStdHandle(streams[descriptor]);
    const std::optional<TFileIdentity> open = FileIdentityOf(stream);
    if (!open || ::GetFileType(stream) != FILE_TYPE_DISK) {
        return false;
    }
    // Opened for no access at all, so that a file another program holds still opens.
    return FileIdentityOf(FilePath(path).native(), 0) == open;
}

bool ReadingMayWait(const std::string&) {
    return false;
}

}  // namespace krt40
