// SPDX-License-Identifier: MIT
#include "tests/support/fake_sockets.h"

#include <algorithm>

namespace krt40::test {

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
    if (Fails(TSocketsCall::CreateUdpSocket)) {
        return InvalidSocketHandle;
    }
    ++OpenSockets;
    return NextHandle++;
}

int TFakeSockets::EnableBroadcast(TSocketHandle) {
    Log.push_back("EnableBroadcast");
    return Fails(TSocketsCall::EnableBroadcast) ? -1 : 0;
}

int TFakeSockets::Bind(TSocketHandle, const TSocketAddress& local) {
    Log.push_back("Bind " + std::to_string(local.Address) + ":" + std::to_string(local.Port));
    return Fails(TSocketsCall::Bind) ? -1 : 0;
}

std::ptrdiff_t TFakeSockets::SendTo(TSocketHandle, std::span<const std::uint8_t> datagram,
                                    const TSocketAddress& destination) {
    Log.push_back("SendTo");
    ++Sends;
    Sent.emplace_back(datagram.begin(), datagram.end());
    SentTo.push_back(destination);
    if (ReplyToEachSend) {
        Arrivals.push_back({Polls, *ReplyToEachSend});
    }
    return SendResult.value_or(static_cast<std::ptrdiff_t>(datagram.size()));
}

int TFakeSockets::WaitReadable(TSocketHandle, std::chrono::microseconds) {
    ++Polls;
    if (Fails(TSocketsCall::WaitReadable)) {
        return -1;
    }
    return !Arrivals.empty() && Arrivals.front().AfterPolls < Polls ? 1 : 0;
}

std::ptrdiff_t TFakeSockets::ReceiveFrom(TSocketHandle, std::span<std::uint8_t> buffer,
                                         TSocketAddress& sender) {
    if (Fails(TSocketsCall::ReceiveFrom) || Arrivals.empty()) {
        return -1;
    }
    const std::vector<std::uint8_t> datagram = std::move(Arrivals.front().Bytes);
    Arrivals.pop_front();
    sender = TSocketAddress{0x01010101, 4000};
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

std::optional<std::uint32_t> TFakeSockets::LookupHost(const std::string& name) {
    std::unique_lock guard(LookupLock);
    LookedUp.push_back(name);
    if (HeldNames.contains(name)) {
        ++HeldLookups;
        HeldChanged.notify_all();
        HeldChanged.wait(guard, [this] { return HeldLookupsAnswered; });
        return std::nullopt;
    }
    if (StartupsHeld() == 0) {
        return std::nullopt;
    }
    const auto found = Hosts.find(name);
    return found == Hosts.end() ? std::nullopt : std::optional(found->second);
}

void TFakeSockets::WaitUntilLookupsHeld(std::size_t count) {
    std::unique_lock guard(LookupLock);
    HeldChanged.wait(guard, [this, count] { return HeldLookups >= count; });
}

void TFakeSockets::AnswerHeldLookups() {
    {
        const std::lock_guard guard(LookupLock);
        HeldLookupsAnswered = true;
    }
    HeldChanged.notify_all();
}

}  // namespace krt40::test
