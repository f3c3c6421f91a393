// SPDX-License-Identifier: MIT
// A sockets layer in memory for the tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sockets/sockets.h"

namespace krt40::test {

// A device's acknowledgement, as it arrives.
inline const std::vector<std::uint8_t> Ack = {0x00, 0x00, 0x07, 0x00};

enum class TSocketsCall {
    Startup,
    CreateUdpSocket,
    EnableBroadcast,
    Bind,
    SendTo,
    WaitReadable,
    ReceiveFrom,
};

// A datagram that becomes readable once the socket has been polled AfterPolls times, by the
// blocking exchange; a plan's loop finds it once its virtual clock has reached At. It reaches
// Socket, or whichever socket reads first when none is named.
struct TArrival {
    int AfterPolls = 0;
    std::vector<std::uint8_t> Bytes;
    TSocketHandle Socket = InvalidSocketHandle;
    TSocketAddress From{TIPv4Address::FromBytes({1, 1, 1, 1}), 4000};
    std::chrono::milliseconds At{0};
};

// A sockets layer in memory: any single call can be made to fail, datagrams arrive on a
// schedule counted in polls, or in virtual time for a plan's loop, and every call is written to
// Log, in order. Its readiness wait runs on a virtual clock that only waits move, so a loop over
// it is deterministic and takes no time.
class TFakeSockets final : public TSocketsLayer {
public:
    explicit TFakeSockets(std::vector<std::string>& log) : Log(log) {}

    std::set<TSocketsCall> Failing;
    // What SendTo reports; the whole datagram when unset.
    std::optional<std::ptrdiff_t> SendResult;
    std::map<std::string, TIPv4Address> Hosts;
    // Names whose lookups wait, holding no lock, until AnswerHeldLookups; then they do not
    // resolve. Set before any lookup starts.
    std::set<std::string> HeldNames;
    // What LocalNetworks answers; none by default, so that no device address is a subnet's.
    std::optional<std::vector<TLocalNetwork>> Networks = std::vector<TLocalNetwork>{};
    std::deque<TArrival> Arrivals;
    // Queued as arriving at once after each send, when set, from where the send went.
    std::optional<std::vector<std::uint8_t>> ReplyToEachSend;
    // What the readiness wait refuses: OpenReadinessWait gives none, Watch says no room.
    bool RefuseReadinessWait = false;
    bool RefuseWatch = false;
    // How many sockets may be open at once, as under a limit on descriptors.
    std::optional<int> MaxOpenSockets;

    int Startups = 0;
    int OpenSockets = 0;
    // The most sockets open at once.
    int PeakSockets = 0;
    // The virtual clock of the readiness wait.
    std::chrono::milliseconds Clock{0};
    int Sends = 0;
    int Polls = 0;
    std::vector<std::string> LookedUp;
    std::vector<std::vector<std::uint8_t>> Sent;
    std::vector<TSocketAddress> SentTo;

    int Startup() override;
    void Cleanup() override;
    int StartupsHeld() const override;
    TSocketHandle CreateUdpSocket() override;
    int EnableBroadcast(TSocketHandle socket) override;
    int Bind(TSocketHandle socket, const TSocketAddress& local) override;
    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override;
    int WaitReadable(TSocketHandle socket, std::chrono::microseconds timeout) override;
    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override;
    void CloseSocket(TSocketHandle socket) override;
    // The calls that may come from several threads at once: names resolve side by side, and a
    // lookup's thread may let the last start-up go.
    std::optional<TIPv4Address> LookupHost(const std::string& name) override;
    std::optional<std::vector<TLocalNetwork>> LocalNetworks() override { return Networks; }
    std::unique_ptr<TReadinessWait> OpenReadinessWait() override;

    // The first datagram that socket may read by now; none when nothing is waiting for it.
    std::deque<TArrival>::iterator Waiting(TSocketHandle socket, bool polled);

    // Waits until count lookups of held names have started.
    void WaitUntilLookupsHeld(std::size_t count);
    // Lets the held lookups end.
    void AnswerHeldLookups();
    // Waits until no start-up is held, as after the lookups left behind have let theirs go.
    void WaitUntilNoStartupHeld();

private:
    class TWait;

    bool Fails(TSocketsCall call) const { return Failing.count(call) != 0; }
    std::vector<std::string>& Log;
    std::mutex LookupLock;
    std::condition_variable HeldChanged;
    std::size_t HeldLookups = 0;
    bool HeldLookupsAnswered = false;
    // Start-ups and clean-ups may come from a lookup's thread, after its lookup.
    mutable std::mutex StartupLock;
    std::condition_variable StartupsChanged;
    TSocketHandle NextHandle = 7;
};

}  // namespace krt40::test
