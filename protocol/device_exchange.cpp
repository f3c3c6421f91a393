// SPDX-License-Identifier: MIT
// Opening and closing the link, the request's bytes, and the exchange driven on one thread.
#include "protocol/device_exchange.h"

#include <array>
#include <numeric>
#include <thread>

#include "protocol/exchange_machine.h"
#include "protocol/messages.h"
#include "protocol/typed_address.h"
#include "protocol/wire_format.h"

namespace krt40 {
namespace {

using TReplyBuffer = std::array<std::uint8_t, ReplyBufferSize>;

[[noreturn]] void Fail(TFailureStep step, std::string_view message) {
    throw EAbort(step, std::string(message));
}

// One poll: a datagram read when one is ready within PollTimeout, held in buffer, its sender in
// sender; nothing when none was ready or the receive failed.
std::optional<std::span<const std::uint8_t>> PollDatagram(TDeviceLink& link,
                                                          TExchangeEvents& events,
                                                          TReplyBuffer& buffer,
                                                          TSocketAddress& sender) {
    TSocketsLayer& sockets = *link.Sockets;
    if (sockets.WaitReadable(link.Socket.Get(), PollTimeout) <= 0) {
        return std::nullopt;
    }
    const std::ptrdiff_t received = sockets.ReceiveFrom(link.Socket.Get(), buffer, sender);
    if (received < 0) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(received));
    events.DatagramReceived(datagram);
    return datagram;
}

// The steps of the open in their order; the device's address comes last, from destination.
template <typename TDestination>
TDeviceLink OpenLink(TSocketsLayer& sockets, TDestination destination) {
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
    if (sockets.Bind(link.Socket.Get(), TSocketAddress{}) != 0) {
        Fail(TFailureStep::Bind, MsgBind);
    }
    link.Destination = TSocketAddress{destination(), DevicePort};
    if (link.Destination.Address.IsUnspecified()) {
        Fail(TFailureStep::DeviceAddress, MsgDeviceAddress);
    }
    return link;
}

}  // namespace

void TSleepingWait::WaitBeforePoll() {
    std::this_thread::sleep_for(PollInterval);
}

TDeviceLink OpenDeviceLink(const std::string& deviceAddress, TSocketsLayer& sockets) {
    // Converted only once the sockets layer has started, so that a host name can resolve.
    return OpenLink(sockets, [&] { return ParseIPAddress(deviceAddress, sockets); });
}

TDeviceLink OpenDeviceLink(TIPv4Address device, TSocketsLayer& sockets) {
    return OpenLink(sockets, [device] { return device; });
}

TSetAddressRequest BuildSetAddressRequest(TIPv4Address newAddress) {
    TSetAddressRequest request{};
    const std::span<std::uint8_t> bytes(request);
    StoreLittleEndian32(bytes.subspan<RequestCodeOffset, 4>(), RequestCode);
    StoreLittleEndian32(bytes.subspan<AckTagOffset, 4>(), AckTag);
    const TIPv4Address::TBytes addressBytes = newAddress.Bytes();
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
    TReplyBuffer buffer{};
    TSocketAddress sender;
    const std::optional<std::span<const std::uint8_t>> datagram =
        PollDatagram(link, events, buffer, sender);
    if (!datagram || datagram->size() < 4) {
        return -1;
    }
    return static_cast<std::int32_t>(ReadLittleEndian32(datagram->first<4>()));
}

void SendRequest(TDeviceLink& link, const TSetAddressRequest& request, TExchangeEvents& events) {
    // The window and the single device take an acknowledgement from any sender, as their users
    // know it: a device reached at a broadcast address answers from its own.
    TExchange exchange(request);
    TReplyBuffer buffer{};
    TSocketAddress sender;
    for (TExchangeAction action = exchange.Next(); action.Step != TExchangeStep::Finished;
         action = exchange.Next()) {
        switch (action.Step) {
            case TExchangeStep::Send:
                events.BeforeSend(action.Attempt, action.Datagram);
                exchange.Sent(
                    link.Sockets->SendTo(link.Socket.Get(), action.Datagram, link.Destination));
                break;
            case TExchangeStep::Wait:
                events.WaitBeforePoll();
                exchange.Waited();
                break;
            case TExchangeStep::Read:
                if (const auto datagram = PollDatagram(link, events, buffer, sender)) {
                    exchange.Received(*datagram, sender.Address);
                } else {
                    exchange.ReceivedNothing();
                }
                break;
            case TExchangeStep::Finished:
                break;
        }
    }
    if (const std::optional<TFailureStep> failure = exchange.Failure()) {
        Fail(*failure, exchange.FailureMessage());
    }
}

void CloseDeviceLink(TDeviceLink& link) noexcept {
    link.Socket.Reset();
    link.Startup.Reset();
}

}  // namespace krt40
