// SPDX-License-Identifier: MIT
// The appending file whose syncs a thread of its own makes, many records at once.
#include "platform/files/synced_append.h"

#include <system_error>
#include <utility>

namespace krt40 {

// Writes records on the caller's thread and syncs them on another. Append hands the record to
// File, then sets Unsynced under Lock and wakes SyncWhileOpen, which syncs with Lock released so
// that appending goes on meanwhile. Close sets Stopping, joins the thread and makes a last sync
// itself, which is the only one when no thread could be started.
TSyncedAppend::TSyncedAppend(TDurableFile file) : File(std::move(file)) {
    try {
        Syncer = std::thread([this] { SyncWhileOpen(); });
    } catch (const std::system_error&) {
        // Synced as it closes only.
    }
}

TSyncedAppend::~TSyncedAppend() {
    Close();
}

bool TSyncedAppend::Append(std::string_view record) {
    const bool taken = File.Append(record);
    {
        const std::lock_guard guard(Lock);
        Unsynced = true;
    }
    Changed.notify_one();
    return taken;
}

void TSyncedAppend::SyncWhileOpen() {
    std::unique_lock lock(Lock);
    while (true) {
        // Unsynced is looked at before Stopping counts, so records still waiting are synced before
        // the thread ends.
        Changed.wait(lock, [this] { return Unsynced || Stopping; });
        if (!Unsynced) {
            return;
        }
        // Cleared before the sync: a record appended during it sets the flag again and gets
        // another round.
        Unsynced = false;
        lock.unlock();
        const bool synced = File.Sync();
        lock.lock();
        ++SyncCount;
        SyncFailed = SyncFailed || !synced;
    }
}

bool TSyncedAppend::Close() {
    if (Closed) {
        return !SyncFailed;
    }
    Closed = true;
    if (Syncer.joinable()) {
        {
            const std::lock_guard guard(Lock);
            Stopping = true;
        }
        Changed.notify_one();
        Syncer.join();
    }
    const bool synced = File.Sync();
    ++SyncCount;
    SyncFailed = SyncFailed || !synced;
    return File.Close() && !SyncFailed;
}

std::size_t TSyncedAppend::Syncs() const {
    const std::lock_guard guard(Lock);
    return SyncCount;
}

}  // namespace krt40
