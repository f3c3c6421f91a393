// SPDX-License-Identifier: MIT
// The sockets layer that every exchange goes through, with a backend for each system.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace krt40 {

// An IPv4 address with a UDP port. Address holds the four bytes in wire order (the first number
// of the dotted form in the lowest-addressed byte); Port is in host order.
struct TSocketAddress {
    std::uint32_t Address = 0;
    std::uint16_t Port = 0;

    bool operator==(const TSocketAddress&) const = default;
};

// A subnet of one of the machine's own interfaces: an address on it (in wire order, as above) and
// the length of its prefix, 0 to 32.
struct TLocalNetwork {
    std::uint32_t Address = 0;
    int PrefixLength = 32;

    bool operator==(const TLocalNetwork&) const = default;
};

using TSocketHandle = std::intptr_t;
inline constexpr TSocketHandle InvalidSocketHandle = -1;

// The few sockets calls the device exchange makes, one method each, so that tests can stand in
// for the operating system and make any single call fail. Results follow the sockets API: 0 or a
// count for success, -1 for failure.
class TSocketsLayer {
public:
    virtual ~TSocketsLayer() = default;

    // Each successful start-up must be matched by one Cleanup. The host lookup answers only while
    // at least one start-up is held.
    virtual int Startup() = 0;
    virtual void Cleanup() = 0;
    virtual int StartupsHeld() const = 0;

    virtual TSocketHandle CreateUdpSocket() = 0;
    virtual int EnableBroadcast(TSocketHandle socket) = 0;
    virtual int Bind(TSocketHandle socket, const TSocketAddress& local) = 0;
    virtual std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                                  const TSocketAddress& destination) = 0;
    // Above 0 when a datagram is waiting, 0 when none came in time, -1 on error.
    virtual int WaitReadable(TSocketHandle socket, std::chrono::microseconds timeout) = 0;
    // The datagram's length, or -1 on error; a datagram longer than the buffer is an error.
    virtual std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                                       TSocketAddress& sender) = 0;
    virtual void CloseSocket(TSocketHandle socket) = 0;

    // The first IPv4 address of the name in the resolver's order.
    virtual std::optional<std::uint32_t> LookupHost(const std::string& name) = 0;

    // The IPv4 subnets of the machine's interfaces, of those that are up; nothing when the
    // system cannot tell. Needs no start-up.
    virtual std::optional<std::vector<TLocalNetwork>> LocalNetworks() = 0;
};

// The operating system's sockets.
TSocketsLayer& SystemSockets();

}  // namespace krt40
