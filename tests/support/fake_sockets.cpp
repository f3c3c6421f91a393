// SPDX-License-Identifier: MIT
#include "tests/support/fake_sockets.h"

#include <algorithm>
#include <map>

namespace krt40::test {

// Stands in for the system's sockets: calls are logged, can be made to fail, and pass datagrams
// through the shared Arrivals queue. SendTo may queue a reply there, Waiting decides what a socket
// may read, and ReceiveFrom removes it. The blocking path advances by counting polls in
// WaitReadable, while TWait advances Clock. Start-ups and lookups have their own locks because
// they may come from several threads; the queue and the socket counts have none. A failed start-up
// is not counted, so it needs no Cleanup.
int TFakeSockets::Startup() {
    const std::lock_guard guard(StartupLock);
    Log.push_back("Startup");
    if (Fails(TSocketsCall::Startup)) {
        return 10091;
    }
    ++Startups;
    return 0;
}

void TFakeSockets::Cleanup() {
    {
        const std::lock_guard guard(StartupLock);
        Log.push_back("Cleanup");
        --Startups;
    }
    // Notified after the block has released the lock, so a woken waiter can take it at once.
    StartupsChanged.notify_all();
}

int TFakeSockets::StartupsHeld() const {
    const std::lock_guard guard(StartupLock);
    return Startups;
}

void TFakeSockets::WaitUntilNoStartupHeld() {
    std::unique_lock guard(StartupLock);
    StartupsChanged.wait(guard, [this] { return Startups == 0; });
}

TSocketHandle TFakeSockets::CreateUdpSocket() {
    Log.push_back("CreateUdpSocket");
    if (Fails(TSocketsCall::CreateUdpSocket) ||
        (MaxOpenSockets && OpenSockets >= *MaxOpenSockets)) {
        return InvalidSocketHandle;
    }
    PeakSockets = std::max(PeakSockets, ++OpenSockets);
    return NextHandle++;
}

int TFakeSockets::EnableBroadcast(TSocketHandle) {
    Log.push_back("EnableBroadcast");
    return Fails(TSocketsCall::EnableBroadcast) ? -1 : 0;
}

int TFakeSockets::Bind(TSocketHandle, const TSocketAddress& local) {
    Log.push_back("Bind " + std::to_string(local.Address.WireOrder()) + ":" +
                  std::to_string(local.Port));
    return Fails(TSocketsCall::Bind) ? -1 : 0;
}

std::ptrdiff_t TFakeSockets::SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                                    const TSocketAddress& destination) {
    Log.push_back("SendTo");
    ++Sends;
    Sent.emplace_back(datagram.begin(), datagram.end());
    SentTo.push_back(destination);
    if (ReplyToEachSend) {
        // The reply is bound to the sending socket and due at the current Clock. WaitReadable
        // raises Polls before it looks, so a reply queued at poll count 2 is readable on poll 3.
        Arrivals.push_back({Polls, *ReplyToEachSend, socket, destination, Clock});
    }
    return SendResult.value_or(static_cast<std::ptrdiff_t>(datagram.size()));
}

// Only the first queued datagram this socket may read is judged, so one not yet due holds back
// those behind it. When polled, AfterPolls must be below Polls: 0 is readable on the first poll, 2
// on the third.
std::deque<TArrival>::iterator TFakeSockets::Waiting(TSocketHandle socket, bool polled) {
    const auto first = std::find_if(Arrivals.begin(), Arrivals.end(), [&](const TArrival& a) {
        return a.Socket == InvalidSocketHandle || a.Socket == socket;
    });
    if (first == Arrivals.end() || first->At > Clock || (polled && first->AfterPolls >= Polls)) {
        return Arrivals.end();
    }
    return first;
}

// The time-out is ignored and the call never blocks; a failing poll still counts.
int TFakeSockets::WaitReadable(TSocketHandle socket, std::chrono::microseconds) {
    ++Polls;
    if (Fails(TSocketsCall::WaitReadable)) {
        return -1;
    }
    return Waiting(socket, true) != Arrivals.end() ? 1 : 0;
}

std::ptrdiff_t TFakeSockets::ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                                         TSocketAddress& sender) {
    const auto waiting = Waiting(socket, false);
    if (Fails(TSocketsCall::ReceiveFrom) || waiting == Arrivals.end()) {
        return -1;
    }
    // The bytes and the sender are taken out before erase, which invalidates the iterator.
    const std::vector<std::uint8_t> datagram = std::move(waiting->Bytes);
    sender = waiting->From;
    Arrivals.erase(waiting);
    // A datagram too long for the buffer has already left the queue, so it is lost and a second
    // read does not find it.
    if (datagram.size() > buffer.size()) {
        return -1;
    }
    std::copy(datagram.begin(), datagram.end(), buffer.begin());
    return static_cast<std::ptrdiff_t>(datagram.size());
}

void TFakeSockets::CloseSocket(TSocketHandle) {
    Log.push_back("CloseSocket");
    --OpenSockets;
}

std::optional<TIPv4Address> TFakeSockets::LookupHost(const std::string& name) {
    std::unique_lock guard(LookupLock);
    LookedUp.push_back(name);
    if (HeldNames.contains(name)) {
        // The count is raised and announced before the wait, so WaitUntilLookupsHeld can see this
        // lookup. The wait releases LookupLock, which lets other lookups go on.
        ++HeldLookups;
        HeldChanged.notify_all();
        HeldChanged.wait(guard, [this] { return HeldLookupsAnswered; });
        return std::nullopt;
    }
    // A name resolves only while a start-up is held. StartupLock is taken here inside LookupLock;
    // no method takes them the other way round, and that order must stay to avoid a deadlock.
    if (StartupsHeld() == 0) {
        return std::nullopt;
    }
    const auto found = Hosts.find(name);
    return found == Hosts.end() ? std::nullopt : std::optional(found->second);
}

// The readiness wait over the fake's sockets, on its virtual clock.
class TFakeSockets::TWait final : public TReadinessWait {
public:
    explicit TWait(TFakeSockets& sockets) : Sockets(sockets) {}

    bool Watch(TSocketHandle socket, std::size_t key) override {
        if (Sockets.RefuseWatch) {
            Sockets.Log.push_back("Watch refused");
            return false;
        }
        Sockets.Log.push_back("Watch");
        Watched[socket] = {key, true};
        return true;
    }

    void Rearm(TSocketHandle socket, std::size_t key) override {
        Sockets.Log.push_back("Rearm");
        Watched[socket] = {key, true};
    }

    void Forget(TSocketHandle socket) override {
        Sockets.Log.push_back("Forget");
        Watched.erase(socket);
    }

    // Ready at once when a datagram waits for an armed socket; else the clock moves on to the
    // next arrival one could read, or to until.
    void Wait(std::chrono::steady_clock::time_point until,
              std::vector<std::size_t>& ready) override {
        // Rounded up, so that the clock reaches until: 2.3 ms becomes 3 ms. Rounding down would
        // leave Now() short of the deadline after the wait.
        const auto limit = std::chrono::ceil<std::chrono::milliseconds>(until.time_since_epoch());
        Sockets.Log.push_back("Wait " + std::to_string(limit.count()));
        if (!TellReady(ready)) {
            // A deadline already past must not turn the clock back.
            std::chrono::milliseconds next = std::max(limit, Sockets.Clock);
            for (const TArrival& arrival : Sockets.Arrivals) {
                // Finds the earliest later arrival for an armed socket: at Clock 10 with limit 50,
                // arrivals at 30 and 20 move the clock to 20. Disarmed sockets do not shorten the
                // wait.
                if (arrival.At > Sockets.Clock && arrival.At < next && ForArmed(arrival)) {
                    next = arrival.At;
                }
            }
            Sockets.Clock = next;
            TellReady(ready);
        }
    }

    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::time_point(Sockets.Clock);
    }

private:
    struct TEntry {
        std::size_t Key = 0;
        bool Armed = false;
    };

    bool ForArmed(const TArrival& arrival) const {
        // A datagram that names no socket can be read by whichever is armed, so one armed entry is
        // enough.
        if (arrival.Socket == InvalidSocketHandle) {
            return std::any_of(Watched.begin(), Watched.end(),
                               [](const auto& entry) { return entry.second.Armed; });
        }
        const auto found = Watched.find(arrival.Socket);
        return found != Watched.end() && found->second.Armed;
    }

    bool TellReady(std::vector<std::size_t>& ready) {
        bool told = false;
        for (auto& [socket, entry] : Watched) {
            if (entry.Armed && Sockets.Waiting(socket, false) != Sockets.Arrivals.end()) {
                // Each arming gives one report; the socket stays quiet until Rearm or Watch, even
                // if datagrams remain. Nothing is read here, so a datagram naming no socket can
                // make several sockets ready, and the first to read takes it.
                entry.Armed = false;
                ready.push_back(entry.Key);
                told = true;
            }
        }
        return told;
    }

    TFakeSockets& Sockets;
    std::map<TSocketHandle, TEntry> Watched;
};

std::unique_ptr<TReadinessWait> TFakeSockets::OpenReadinessWait() {
    Log.push_back("OpenReadinessWait");
    if (RefuseReadinessWait) {
        return nullptr;
    }
    // The wait keeps a reference to this object, so it must not outlive it.
    return std::make_unique<TWait>(*this);
}

void TFakeSockets::WaitUntilLookupsHeld(std::size_t count) {
    std::unique_lock guard(LookupLock);
    HeldChanged.wait(guard, [this, count] { return HeldLookups >= count; });
}

void TFakeSockets::AnswerHeldLookups() {
    {
        const std::lock_guard guard(LookupLock);
        // Set under the lock, so a lookup about to sleep cannot miss it. It stays set, and later
        // lookups of held names end without waiting.
        HeldLookupsAnswered = true;
    }
    HeldChanged.notify_all();
}

}  // namespace krt40::test
