// SPDX-License-Identifier: MIT
// Files compared by volume and file index on Windows, which has no names for open descriptors.
#include <windows.h>

#include "platform/files/descriptor_path.h"
#include "platform/files/file_path.h"

namespace krt40 {
namespace {

struct TFileNumber {
    DWORD Volume = 0;
    DWORD High = 0;
    DWORD Low = 0;
    DWORD Type = FILE_TYPE_UNKNOWN;
};

std::optional<TFileNumber> NumberOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::GetFileInformationByHandle(handle, &information) == FALSE) {
        return std::nullopt;
    }
    return TFileNumber{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                       information.nFileIndexLow, ::GetFileType(handle)};
}

}  // namespace

std::optional<int> DescriptorByName(const std::string&) {
    return std::nullopt;
}

bool IsFileOfDescriptor(const std::string& path, int descriptor) {
    // Only the standard streams are ever asked about here: no path names another descriptor.
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (descriptor < 0 || descriptor > 2) {
        return false;
    }
    const auto open = NumberOf(::GetStdHandle(streams[descriptor]));
    if (!open || open->Type != FILE_TYPE_DISK) {
        return false;
    }
    // Opened for no access at all, so that a file another program holds still opens.
    const HANDLE file = ::CreateFileW(FilePath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const auto named = NumberOf(file);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    return named && named->Volume == open->Volume && named->High == open->High &&
           named->Low == open->Low;
}

bool ReadingMayWait(const std::string&) {
    return false;
}

}  // namespace krt40
