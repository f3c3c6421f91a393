// SPDX-License-Identifier: MIT
// The readiness wait on Windows: WSAPoll over the sockets armed, each for one readiness at a
// time.
// Before windows.h, which would bring in the older Winsock header.
#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/sockets/readiness_wait.h"

namespace krt40 {
namespace {

using TWsaPoll = int(WSAAPI*)(WSAPOLLFD* entries, ULONG count, INT timeout);

// Looked up when a plan first asks for it, so that the window, which never does, uses Windows
// Sockets 1.1 alone.
TWsaPoll FindWsaPoll() {
    const HMODULE library = ::LoadLibraryW(L"ws2_32.dll");
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<TWsaPoll>(
        reinterpret_cast<void*>(::GetProcAddress(library, "WSAPoll")));
}

class TWsaPollWait final : public TReadinessWait {
public:
    explicit TWsaPollWait(TWsaPoll poll) : Poll(poll) {}

    bool Watch(TSocketHandle socket, std::size_t key) override {
        return Watched.insert_or_assign(socket, TEntry{key, true}).second;
    }

    void Rearm(TSocketHandle socket, std::size_t key) override {
        Watched.insert_or_assign(socket, TEntry{key, true});
    }

    void Forget(TSocketHandle socket) override { Watched.erase(socket); }

    void Wait(std::chrono::steady_clock::time_point until,
              std::vector<std::size_t>& ready) override {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Now());
        const int timeout =
            static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
        Entries.clear();
        Sockets.clear();
        for (const auto& [socket, entry] : Watched) {
            if (entry.Armed) {
                Entries.push_back({static_cast<SOCKET>(socket), POLLRDNORM, 0});
                Sockets.push_back(socket);
            }
        }
        // WSAPoll refuses an empty set rather than waiting on it.
        if (Entries.empty()) {
            ::Sleep(static_cast<DWORD>(timeout));
            return;
        }
        const int count = Poll(Entries.data(), static_cast<ULONG>(Entries.size()), timeout);
        if (count == SOCKET_ERROR) {
            // Nothing to tell; the caller's deadlines still end the wait.
            ::Sleep(static_cast<DWORD>(timeout));
            return;
        }
        for (std::size_t i = 0; i < Entries.size() && count > 0; ++i) {
            if (Entries[i].revents != 0) {
                TEntry& entry = Watched.at(Sockets[i]);
                entry.Armed = false;
                ready.push_back(entry.Key);
            }
        }
    }

    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::now();
    }

private:
    struct TEntry {
        std::size_t Key;
        bool Armed;
    };

    TWsaPoll Poll;
    std::unordered_map<TSocketHandle, TEntry> Watched;
    // Kept between waits, so that a wait allocates nothing once the plan runs.
    std::vector<WSAPOLLFD> Entries;
    std::vector<TSocketHandle> Sockets;
};

}  // namespace

std::unique_ptr<TReadinessWait> OpenSystemReadinessWait() {
    static const TWsaPoll poll = FindWsaPoll();
    if (poll == nullptr) {
        return nullptr;
    }
    return std::make_unique<TWsaPollWait>(poll);
}

}  // namespace krt40
