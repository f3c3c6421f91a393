// SPDX-License-Identifier: MIT
// The identity the file system gives a file on Windows, and by it whether two paths name one
// file; for a name not there yet, by its folder's identity and the name as Windows compares names.
#include "platform/files/file_identity_windows.h"

#include <vector>

#include "platform/files/file_identity.h"

namespace krt40 {

namespace fs = std::filesystem;

std::optional<TFileIdentity> FileIdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (file == nullptr || file == INVALID_HANDLE_VALUE ||
        ::GetFileInformationByHandle(file, &information) == FALSE) {
        return std::nullopt;
    }
    return TFileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                         information.nFileIndexLow};
}

std::optional<TFileIdentity> FileIdentityOf(const std::wstring& path, DWORD access) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::optional<TFileIdentity> identity = FileIdentityOf(file);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    return identity;
}

namespace {

// The path as Windows opens it: made absolute, "/" taken for "\", "." and ".." resolved, and the
// trailing dots and spaces of the last name dropped; a path that begins with \\?\ stays as it
// is, as Windows takes it.
std::wstring FullPath(const std::wstring& path) {
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    while (size > 0) {
        std::wstring full(size, L'\0');
        const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length < size) {
            full.resize(length);
            return length > 0 ? full : path;
        }
        size = length;
    }
    return path;
}

// Names compared as the file system compares them: by the upper case of each letter, not by
// any language's rules.
bool SameName(const std::wstring& one, const std::wstring& other) {
    return ::CompareStringOrdinal(one.c_str(), static_cast<int>(one.size()), other.c_str(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

// A path as the nearest file or folder at or above it that exists, and the names below that,
// the last one first; when nothing along it exists, the top of the path in its stead.
struct TPlace {
    std::optional<TFileIdentity> Found;
    std::wstring Top;
    std::vector<std::wstring> Below;
};

TPlace PlaceOf(const fs::path& path) {
    TPlace place;
    place.Top = FullPath(path.native());
    // Opened for its attributes only, which no share mode refuses.
    while (!(place.Found = FileIdentityOf(place.Top, FILE_READ_ATTRIBUTES))) {
        const std::size_t separator = place.Top.find_last_of(L'\\');
        if (separator == std::wstring::npos || separator == 0 ||
            separator + 1 == place.Top.size()) {
            break;
        }
        place.Below.push_back(place.Top.substr(separator + 1));
        place.Top.erase(separator);
        // A drive's root folder is "C:\"; "C:" alone is the drive's current folder, and
        // "\\?\C:" the volume itself.
        if (place.Top.back() == L':') {
            place.Top += L'\\';
        }
    }
    return place;
}

}  // namespace

bool SamePlace(const fs::path& first, const fs::path& second) {
    const TPlace one = PlaceOf(first);
    const TPlace other = PlaceOf(second);
    if (one.Below.size() != other.Below.size()) {
        return false;
    }
    for (std::size_t i = 0; i < one.Below.size(); ++i) {
        if (!SameName(one.Below[i], other.Below[i])) {
            return false;
        }
    }
    if (one.Found || other.Found) {
        return one.Found == other.Found;
    }
    return SameName(one.Top, other.Top);
}

}  // namespace krt40
