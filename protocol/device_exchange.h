// SPDX-License-Identifier: MIT
// The exchange with the device: the request, its sends, the polls and the acknowledgement.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/sockets/socket_handles.h"
#include "platform/sockets/sockets.h"
#include "protocol/eabort.h"
#include "protocol/ipaddress.h"

namespace krt40 {

inline constexpr std::uint16_t DevicePort = 8738;
inline constexpr std::size_t RequestSize = 1049;
inline constexpr std::size_t ReplyBufferSize = 1500;
inline constexpr int SendAttempts = 3;
inline constexpr int PollsPerAttempt = 20;
inline constexpr std::chrono::milliseconds PollInterval{100};
inline constexpr std::chrono::microseconds PollTimeout{10};

// Where the request's fields stand, and their fixed values.
inline constexpr std::size_t RequestCodeOffset = 16;
inline constexpr std::size_t AckTagOffset = 20;
inline constexpr std::size_t NewAddressOffset = 26;
inline constexpr std::size_t AddressCheckOffset = 30;
inline constexpr std::size_t RequestCheckOffset = RequestSize - 1;
inline constexpr std::uint32_t RequestCode = 51;
inline constexpr std::uint32_t AckTag = 0x00070000;

using TSetAddressRequest = std::array<std::uint8_t, RequestSize>;
static_assert(sizeof(TSetAddressRequest) == 1049);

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

TSetAddressRequest BuildSetAddressRequest(TIPv4Address newAddress);

// Returns once the device has acknowledged; raises EAbort otherwise. The link stays open.
void SendRequest(TDeviceLink& link, const TSetAddressRequest& request, TExchangeEvents& events);

// The first four bytes of one received datagram, little-endian, or -1 when none was usable.
std::int32_t PollReply(TDeviceLink& link, TExchangeEvents& events);

// Closes the socket, then releases the start-up; safe to call on a closed link.
void CloseDeviceLink(TDeviceLink& link) noexcept;

}  // namespace krt40
