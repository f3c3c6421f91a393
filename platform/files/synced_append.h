// SPDX-License-Identifier: MIT
// A file that records are appended to as they come, handed to the disk by a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/files/durable_file.h"

namespace krt40 {

// Each record is in the system once Append returns, so that a killed process leaves every one
// of them whole; the disk gets them behind the writer, all that came since the last sync in one
// sync, so that a writer with hundreds of records a second never waits for the disk. Where no
// thread can be started, the file is synced only as it is closed.
class TSyncedAppend {
public:
    explicit TSyncedAppend(TDurableFile file);
    ~TSyncedAppend();
    TSyncedAppend(const TSyncedAppend&) = delete;
    TSyncedAppend& operator=(const TSyncedAppend&) = delete;

    // See TDurableFile::Append.
    bool Append(std::string_view record);
    // Syncs what is left and closes the file; false when a sync or the close failed.
    bool Close();
    // How many syncs were made.
    std::size_t Syncs() const;

private:
    void SyncWhileOpen();

    TDurableFile File;
    mutable std::mutex Lock;
    // A plain condition and a flag under the lock, not a stop token: with the MinGW runtime a
    // stop request that races the waiter's wake-up can leave the two waiting for each other.
    std::condition_variable Changed;
    bool Unsynced = false;
    bool Stopping = false;
    bool SyncFailed = false;
    bool Closed = false;
    std::size_t SyncCount = 0;
    std::thread Syncer;
};

}  // namespace krt40
