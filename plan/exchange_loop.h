// SPDX-License-Identifier: MIT
// Many exchanges driven from one thread: one readiness wait over their sockets, one queue of
// deadlines, one wake-up per tick for every exchange due.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/sockets/sockets.h"
#include "protocol/device_exchange.h"
#include "protocol/exchange_machine.h"

namespace krt40 {

// What the loop tells of its exchanges as they go; each under the key it was started with.
class TExchangeLoopEvents {
public:
    virtual ~TExchangeLoopEvents() = default;
    virtual void BeforeSend(std::size_t /*key*/, int /*attempt*/,
                            std::span<const std::uint8_t> /*request*/) {}
    virtual void DatagramReceived(std::size_t /*key*/, std::span<const std::uint8_t> /*datagram*/,
                                  const TSocketAddress& /*sender*/) {}
};

// How one exchange of the loop ended. Attempt is the last send begun; Sent counts the requests
// that went out whole; Elapsed runs from the first send to the end; AnsweredElsewhere names the
// other addresses that acknowledged.
struct TEndedExchange {
    std::size_t Key = 0;
    std::optional<TFailureStep> Failure;
    std::vector<TIPv4Address> AnsweredElsewhere;
    std::string Message;
    int Attempt = 0;
    int Sent = 0;
    std::chrono::milliseconds Elapsed{0};
};

// Each exchange counts an acknowledgement only from its device, from the address it was sent to
// or from its new address, whatever the port. Each keeps the machine's schedule: its deadlines are
// absolute and set once the tick that stepped it is done, so a slow tick delays the polls after it
// and never shortens a wait below PollInterval. A socket is read only at a poll, and only once the
// wait has told it ready.
class TExchangeLoop {
public:
    TExchangeLoop(TReadinessWait& wait, TExchangeLoopEvents& events);
    ~TExchangeLoop();
    TExchangeLoop(const TExchangeLoop&) = delete;
    TExchangeLoop& operator=(const TExchangeLoop&) = delete;

    // Starts an exchange over the open link, its first request sent at once, its first poll
    // due from the next tick on; one that ends at once (its send failed) is added to ended.
    // False when the wait has no room for the socket: then nothing was sent and the link is
    // closed.
    bool Start(std::size_t key, TDeviceLink link, TIPv4Address newAddress,
               std::vector<TEndedExchange>& ended);

    std::size_t Running() const { return Slots.size() - FreeSlots.size(); }

    // Waits for the next exchanges due and steps each of them; adds those that ended to ended,
    // in the order they ended. Returns at once when nothing runs.
    void Tick(std::vector<TEndedExchange>& ended);

private:
    struct TRunning;
    struct TDue {
        std::chrono::steady_clock::time_point At;
        std::size_t Slot = 0;
    };

    // Does what the slot's exchange asks until it waits or ends.
    void Advance(std::size_t slot, std::vector<TEndedExchange>& ended);
    void Read(std::size_t slot);
    void End(std::size_t slot, std::vector<TEndedExchange>& ended);
    void Schedule(std::chrono::steady_clock::time_point at);
    // The tick to wake for: the earliest deadline, joined by those just after it.
    std::chrono::steady_clock::time_point NextTick() const;

    TReadinessWait& Wait;
    TExchangeLoopEvents& Events;
    // The running exchanges by slot; a slot freed is taken again by the next start.
    std::vector<std::unique_ptr<TRunning>> Slots;
    std::vector<std::size_t> FreeSlots;
    // Every interval is PollInterval and deadlines are set in time order, so a FIFO stays
    // sorted.
    std::deque<TDue> Due;
    // Stepped in this tick or started since the last, each with the wait its exchange asked for
    // before the next poll.
    std::vector<std::pair<std::size_t, std::chrono::milliseconds>> Waiting;
    std::vector<std::size_t> Ready;
    std::array<std::uint8_t, ReplyBufferSize> Buffer{};
};

}  // namespace krt40
