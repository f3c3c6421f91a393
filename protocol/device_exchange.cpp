// SPDX-License-Identifier: MIT
#include "protocol/device_exchange.h"

#include <numeric>
#include <thread>

#include "protocol/messages.h"
#include "protocol/wire_format.h"

namespace krt40 {
namespace {

// The first four bytes of a datagram of at least four.
std::int32_t LeadingWord(std::span<const std::uint8_t> datagram) {
    return static_cast<std::int32_t>(ReadLittleEndian32(datagram.first<4>()));
}

[[noreturn]] void Fail(TFailureStep step, std::string_view message) {
    throw EAbort(step, std::string(message));
}

}  // namespace

void TSleepingWait::WaitBeforePoll() {
    std::this_thread::sleep_for(PollInterval);
}

TDeviceLink OpenDeviceLink(const std::string& deviceAddress, TSocketsLayer& sockets) {
    // Whatever is taken lives in the link; if a step fails, the partly built link releases it,
    // socket first.
    TDeviceLink link;
    link.Sockets = &sockets;
    link.Startup = TSocketsStartup::Acquire(sockets);
    if (!link.Startup) {
        Fail(TFailureStep::SocketsStartup, MsgSocketsStartup);
    }
    link.Socket = TSocket(sockets, sockets.CreateUdpSocket());
    if (!link.Socket) {
        Fail(TFailureStep::SocketCreate, MsgSocketCreate);
    }
    if (sockets.EnableBroadcast(link.Socket.Get()) != 0) {
        Fail(TFailureStep::Broadcast, MsgBroadcast);
    }
    if (sockets.Bind(link.Socket.Get(), TSocketAddress{0, 0}) != 0) {
        Fail(TFailureStep::Bind, MsgBind);
    }
    // Converted only now, with the sockets layer started, so that a host name can resolve.
    link.Destination = TSocketAddress{ParseIPAddress(deviceAddress, sockets), DevicePort};
    if (link.Destination.Address == 0) {
        Fail(TFailureStep::DeviceAddress, MsgDeviceAddress);
    }
    return link;
}

TSetAddressRequest BuildSetAddressRequest(TIPv4Address newAddress) {
    TSetAddressRequest request{};
    const std::span<std::uint8_t> bytes(request);
    StoreLittleEndian32(bytes.subspan<RequestCodeOffset, 4>(), RequestCode);
    StoreLittleEndian32(bytes.subspan<AckTagOffset, 4>(), AckTag);
    const auto addressBytes = IPv4AddressBytes(newAddress);
    std::uint8_t addressCheck = 255;
    for (std::size_t i = 0; i < addressBytes.size(); ++i) {
        request[NewAddressOffset + i] = addressBytes[i];
        addressCheck = static_cast<std::uint8_t>(addressCheck - addressBytes[i]);
    }
    request[AddressCheckOffset] = addressCheck;
    const auto sum = std::accumulate(request.begin(), request.begin() + RequestCheckOffset, 0u);
    request[RequestCheckOffset] = static_cast<std::uint8_t>(~sum);
    return request;
}

std::int32_t PollReply(TDeviceLink& link, TExchangeEvents& events) {
    TSocketsLayer& sockets = *link.Sockets;
    if (sockets.WaitReadable(link.Socket.Get(), PollTimeout) <= 0) {
        return -1;
    }
    std::array<std::uint8_t, ReplyBufferSize> buffer{};
    TSocketAddress sender;
    const std::ptrdiff_t received = sockets.ReceiveFrom(link.Socket.Get(), buffer, sender);
    if (received < 0) {
        return -1;
    }
    const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(received));
    events.DatagramReceived(datagram);
    return datagram.size() < 4 ? -1 : LeadingWord(datagram);
}

void SendRequest(TDeviceLink& link, const TSetAddressRequest& request, TExchangeEvents& events) {
    const std::int32_t expected = LeadingWord(std::span(request).subspan(AckTagOffset));
    for (int attempt = 1; attempt <= SendAttempts; ++attempt) {
        events.BeforeSend(attempt, request);
        const std::ptrdiff_t sent =
            link.Sockets->SendTo(link.Socket.Get(), request, link.Destination);
        if (sent != static_cast<std::ptrdiff_t>(RequestSize)) {
            Fail(TFailureStep::Send, std::string(MsgSendPrefix) + std::to_string(sent));
        }
        for (int poll = 1; poll <= PollsPerAttempt; ++poll) {
            events.WaitBeforePoll();
            if (PollReply(link, events) == expected) {
                return;
            }
        }
    }
    Fail(TFailureStep::NoReply, MsgNoReply);
}

void CloseDeviceLink(TDeviceLink& link) noexcept {
    link.Socket.Reset();
    link.Startup.Reset();
}

}  // namespace krt40
