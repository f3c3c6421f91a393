// SPDX-License-Identifier: MIT
// The exchange with the device over a link of its own: the request, and its sends, polls and
// acknowledgement driven on the caller's thread, for the window and the single device.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/sockets/socket_handles.h"
#include "platform/sockets/sockets.h"
#include "protocol/eabort.h"
#include "protocol/ipv4_address.h"
#include "protocol/set_address_request.h"

namespace krt40 {

// The open link to the device: one start-up of the sockets layer and a bound UDP socket with
// broadcast permission. Members are released in reverse order, so the socket closes first.
struct TDeviceLink {
    TSocketsStartup Startup;
    TSocket Socket;
    TSocketAddress Destination;
    TSocketsLayer* Sockets = nullptr;
};

// What the exchange asks of its caller: the wait before each poll, and news of its progress.
class TExchangeEvents {
public:
    virtual ~TExchangeEvents() = default;
    virtual void WaitBeforePoll() = 0;
    // Attempt runs from 1 to SendAttempts.
    virtual void BeforeSend(int /*attempt*/, std::span<const std::uint8_t> /*request*/) {}
    virtual void DatagramReceived(std::span<const std::uint8_t> /*datagram*/) {}
};

// Sleeps PollInterval before each poll.
class TSleepingWait : public TExchangeEvents {
public:
    void WaitBeforePoll() override;
};

// Raises EAbort with the failing step's message; a failed open holds nothing afterwards.
TDeviceLink OpenDeviceLink(const std::string& deviceAddress,
                           TSocketsLayer& sockets = SystemSockets());
// The same steps with the device's address converted already.
TDeviceLink OpenDeviceLink(TIPv4Address device, TSocketsLayer& sockets);

TSetAddressRequest BuildSetAddressRequest(TIPv4Address newAddress);

// Returns once the device has acknowledged; raises EAbort otherwise. The link stays open. Drives
// the exchange's machine on this thread, the events waiting before each poll.
void SendRequest(TDeviceLink& link, const TSetAddressRequest& request, TExchangeEvents& events);

// The first four bytes of one received datagram, little-endian, or -1 when none was usable.
std::int32_t PollReply(TDeviceLink& link, TExchangeEvents& events);

// Closes the socket, then releases the start-up; safe to call on a closed link.
void CloseDeviceLink(TDeviceLink& link) noexcept;

}  // namespace krt40
