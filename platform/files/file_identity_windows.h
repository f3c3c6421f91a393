// SPDX-License-Identifier: MIT
// The identity Windows gives a file, its volume and its index there, by which two names or a name
// and an open handle are told to be one file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace krt40 {

struct TFileIdentity {
    DWORD Volume = 0;
    DWORD IndexHigh = 0;
    DWORD IndexLow = 0;

    bool operator==(const TFileIdentity&) const = default;
};

// The identity of an open file or folder; nothing for no handle or one that tells none.
std::optional<TFileIdentity> FileIdentityOf(HANDLE file);

// The identity of the file or folder at a path, opened for the access given and shared every way,
// so that a file another program holds has an identity too (a folder opens only with backup
// semantics); nothing where it does not open.
std::optional<TFileIdentity> FileIdentityOf(const std::wstring& path, DWORD access);

}  // namespace krt40
