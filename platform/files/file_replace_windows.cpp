// SPDX-License-Identifier: MIT
// Replacing a file in one step on Windows, and telling beforehand what would refuse it: a
// program holding the file, its read-only attribute, the rights of the user.
#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

#include <algorithm>

#include "platform/files/file_replace.h"
#include "text/wide_text.h"

namespace krt40 {
namespace {

// A Restart Manager session, which is how Windows tells which processes hold a file.
class TRestartSession {
public:
    TRestartSession() {
        WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
        Started = ::RmStartSession(&Handle, 0, key) == ERROR_SUCCESS;
    }
    ~TRestartSession() {
        if (Started) {
            ::RmEndSession(Handle);
        }
    }
    TRestartSession(const TRestartSession&) = delete;
    TRestartSession& operator=(const TRestartSession&) = delete;

    explicit operator bool() const { return Started; }
    DWORD Get() const { return Handle; }

private:
    DWORD Handle = 0;
    bool Started = false;
};

// The names of the programs that have the file open, each once; none when the system cannot
// tell.
std::vector<std::string> HoldersOf(const std::filesystem::path& path) {
    // The list may grow between the calls; a few tries are enough for a file a person has open.
    constexpr int Tries = 3;
    const TRestartSession session;
    LPCWSTR files[] = {path.c_str()};
    if (!session ||
        ::RmRegisterResources(session.Get(), 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    std::vector<RM_PROCESS_INFO> processes;
    UINT needed = 0;
    UINT count = 0;
    DWORD reasons = 0;
    DWORD result = ERROR_MORE_DATA;
    for (int i = 0; i < Tries && result == ERROR_MORE_DATA; ++i) {
        processes.resize(needed);
        count = needed;
        result = ::RmGetList(session.Get(), &needed, &count, processes.data(), &reasons);
    }
    std::vector<std::string> names;
    for (UINT i = 0; result == ERROR_SUCCESS && i < count && i < processes.size(); ++i) {
        const std::string name = Utf8FromWide(processes[i].strAppName);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

// A replace deletes the file it replaces: it needs DELETE on it, which the share modes of every
// handle open on it must allow. Read-only is looked at by its attribute, since a replace fails
// on it even where the file would open.
TReplaceCheck CheckReplace(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return {TReplaceHindrance::ReadOnly, {}};
    }
    const HANDLE file =
        ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return {};
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return {TReplaceHindrance::Held, HoldersOf(path)};
    }
    return {TReplaceHindrance::Denied, {}};
}

bool MoveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace krt40
