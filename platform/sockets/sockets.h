// SPDX-License-Identifier: MIT
// The sockets layer that every exchange goes through, with a backend for each system, and the
// readiness wait a plan's loop serves its sockets with.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/ipv4_address.h"

namespace krt40 {

// An IPv4 address with a UDP port; Port is in host order.
struct TSocketAddress {
    TIPv4Address Address;
    std::uint16_t Port = 0;

    bool operator==(const TSocketAddress&) const = default;
};

// A subnet of one of the machine's own interfaces: an address on it and the length of its prefix,
// 0 to 32.
struct TLocalNetwork {
    TIPv4Address Address;
    int PrefixLength = 32;

    bool operator==(const TLocalNetwork&) const = default;
};

using TSocketHandle = std::intptr_t;
inline constexpr TSocketHandle InvalidSocketHandle = -1;

// Tells which of many sockets have a datagram to read, for a loop that serves them all from one
// thread. Each socket is watched under a key of the caller's, which is what Wait gives back. A
// socket told ready once is not told again until it is rearmed, so that a datagram left queued
// for a later poll does not wake the loop over and over. The wait keeps the loop's clock too,
// so that a stand-in can run the loop in virtual time.
class TReadinessWait {
public:
    virtual ~TReadinessWait() = default;

    // False when the system has no room to watch one more.
    virtual bool Watch(TSocketHandle socket, std::size_t key) = 0;
    // Watches again a socket told ready.
    virtual void Rearm(TSocketHandle socket, std::size_t key) = 0;
    // Before the socket closes.
    virtual void Forget(TSocketHandle socket) = 0;
    // Returns once a watched socket is ready, at the latest at until, or earlier when a signal
    // comes; adds the keys of the sockets that became ready to ready.
    virtual void Wait(std::chrono::steady_clock::time_point until,
                      std::vector<std::size_t>& ready) = 0;
    virtual std::chrono::steady_clock::time_point Now() = 0;
};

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
    // Made once the socket is readable, it never waits: -1 when nothing is left to read.
    virtual std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                                       TSocketAddress& sender) = 0;
    virtual void CloseSocket(TSocketHandle socket) = 0;

    // The first IPv4 address of the name in the resolver's order.
    virtual std::optional<TIPv4Address> LookupHost(const std::string& name) = 0;

    // The IPv4 subnets of the machine's interfaces, of those that are up; nothing when the
    // system cannot tell. Needs no start-up.
    virtual std::optional<std::vector<TLocalNetwork>> LocalNetworks() = 0;

    // A new readiness wait over sockets of this layer; none when the system refuses one.
    virtual std::unique_ptr<TReadinessWait> OpenReadinessWait() = 0;
};

// The operating system's sockets.
TSocketsLayer& SystemSockets();

}  // namespace krt40
