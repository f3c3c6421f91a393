// SPDX-License-Identifier: MIT
// The loop's ticks: wait for the earliest deadline, step every exchange due, set their next
// deadlines together.
#include "plan/exchange_loop.h"

#include <utility>

namespace krt40 {
namespace {

// Exchanges started a little after others (a line ended, the next one began) wake with the
// earlier ones as soon as their deadlines are this close: the earlier wait a little longer,
// never shorter, and from then on share one wake-up.
constexpr std::chrono::milliseconds TickJoin{2};

}  // namespace

struct TExchangeLoop::TRunning {
    TRunning(std::size_t key, TDeviceLink link, TIPv4Address newAddress)
        : Key(key),
          Link(std::move(link)),
          Request(BuildSetAddressRequest(newAddress)),
          Exchange(Request, TOwnAddresses{Link.Destination.Address, newAddress}) {}
    TRunning(const TRunning&) = delete;
    TRunning& operator=(const TRunning&) = delete;

    std::size_t Key;
    TDeviceLink Link;
    TSetAddressRequest Request;
    // Holds on to Request, so the two never move.
    TExchange Exchange;
    // Told ready by the wait and not read since.
    bool Ready = false;
    std::chrono::steady_clock::time_point FirstSend{};
};

TExchangeLoop::TExchangeLoop(TReadinessWait& wait, TExchangeLoopEvents& events)
    : Wait(wait), Events(events) {}

TExchangeLoop::~TExchangeLoop() {
    for (const std::unique_ptr<TRunning>& running : Slots) {
        if (running) {
            Wait.Forget(running->Link.Socket.Get());
        }
    }
}

bool TExchangeLoop::Start(std::size_t key, TDeviceLink link, TIPv4Address newAddress,
                          std::vector<TEndedExchange>& ended) {
    std::size_t slot = Slots.size();
    if (!FreeSlots.empty()) {
        slot = FreeSlots.back();
        FreeSlots.pop_back();
    } else {
        Slots.emplace_back();
    }
    Slots[slot] = std::make_unique<TRunning>(key, std::move(link), newAddress);
    if (!Wait.Watch(Slots[slot]->Link.Socket.Get(), slot)) {
        Slots[slot].reset();
        FreeSlots.push_back(slot);
        return false;
    }
    Advance(slot, ended);
    return true;
}

void TExchangeLoop::Tick(std::vector<TEndedExchange>& ended) {
    // The exchanges started since the last tick wait from after the last of their sends, so
    // they share their first wake-up.
    Schedule(Wait.Now());
    if (Due.empty()) {
        return;
    }
    const std::chrono::steady_clock::time_point tick = NextTick();
    while (Wait.Now() < tick) {
        Ready.clear();
        Wait.Wait(tick, Ready);
        for (const std::size_t slot : Ready) {
            if (slot < Slots.size() && Slots[slot]) {
                Slots[slot]->Ready = true;
            }
        }
    }
    const std::chrono::steady_clock::time_point now = Wait.Now();
    while (!Due.empty() && Due.front().At <= now) {
        const std::size_t slot = Due.front().Slot;
        Due.pop_front();
        Slots[slot]->Exchange.Waited();
        Advance(slot, ended);
    }
    Schedule(Wait.Now());
}

void TExchangeLoop::Advance(std::size_t slot, std::vector<TEndedExchange>& ended) {
    TRunning& running = *Slots[slot];
    while (true) {
        const TExchangeAction action = running.Exchange.Next();
        switch (action.Step) {
            case TExchangeStep::Send:
                if (action.Attempt == 1) {
                    running.FirstSend = Wait.Now();
                }
                Events.BeforeSend(running.Key, action.Attempt, action.Datagram);
                running.Exchange.Sent(running.Link.Sockets->SendTo(
                    running.Link.Socket.Get(), action.Datagram, running.Link.Destination));
                break;
            case TExchangeStep::Read:
                Read(slot);
                break;
            case TExchangeStep::Wait:
                Waiting.emplace_back(slot, action.Wait);
                return;
            case TExchangeStep::Finished:
                End(slot, ended);
                return;
        }
    }
}

void TExchangeLoop::Read(std::size_t slot) {
    TRunning& running = *Slots[slot];
    if (!running.Ready) {
        running.Exchange.ReceivedNothing();
        return;
    }
    running.Ready = false;
    TSocketAddress sender;
    const std::ptrdiff_t received =
        running.Link.Sockets->ReceiveFrom(running.Link.Socket.Get(), Buffer, sender);
    // Armed again after one read: a datagram still queued makes the socket ready at once, for
    // the next poll.
    Wait.Rearm(running.Link.Socket.Get(), slot);
    if (received < 0) {
        running.Exchange.ReceivedNothing();
        return;
    }
    const std::span<const std::uint8_t> datagram(Buffer.data(), static_cast<std::size_t>(received));
    Events.DatagramReceived(running.Key, datagram, sender);
    running.Exchange.Received(datagram, sender.Address);
}

void TExchangeLoop::End(std::size_t slot, std::vector<TEndedExchange>& ended) {
    std::unique_ptr<TRunning> running = std::exchange(Slots[slot], nullptr);
    FreeSlots.push_back(slot);
    const TExchange& exchange = running->Exchange;
    TEndedExchange& end = ended.emplace_back();
    end.Key = running->Key;
    end.Failure = exchange.Failure();
    end.AnsweredElsewhere = exchange.AnsweredElsewhere();
    end.Message = exchange.FailureMessage();
    end.Attempt = exchange.Attempt();
    end.Sent = exchange.RequestsSent();
    end.Elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Wait.Now() - running->FirstSend);
    Wait.Forget(running->Link.Socket.Get());
}

void TExchangeLoop::Schedule(std::chrono::steady_clock::time_point at) {
    for (const auto& [slot, wait] : Waiting) {
        Due.push_back({at + wait, slot});
    }
    Waiting.clear();
}

std::chrono::steady_clock::time_point TExchangeLoop::NextTick() const {
    std::chrono::steady_clock::time_point tick = Due.front().At;
    for (const TDue& due : Due) {
        if (due.At > Due.front().At + TickJoin) {
            break;
        }
        tick = due.At;
    }
    return tick;
}

}  // namespace krt40
