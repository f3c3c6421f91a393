// SPDX-License-Identifier: MIT
// ICMP echo messages built and read byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/ipv4_address.h"

namespace krt40 {

// ICMP echo messages, built and read byte by byte, for the backends that speak ICMP themselves.
inline constexpr std::size_t EchoHeaderSize = 8;
// The payload is a token of the run that sent it; a reply must bring it back whole, so that an
// echo reply meant for another program on the same host is never taken for ours.
inline constexpr std::size_t EchoTokenSize = 16;
inline constexpr std::uint8_t EchoRequestType = 8;
inline constexpr std::uint8_t EchoReplyType = 0;

using TEchoToken = std::array<std::uint8_t, EchoTokenSize>;
using TEchoMessage = std::array<std::uint8_t, EchoHeaderSize + EchoTokenSize>;
static_assert(sizeof(TEchoMessage) == 24);

// The one's complement sum of 16-bit words, as ICMP and IP headers carry it.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

TEchoMessage BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence,
                              const TEchoToken& token);

struct TEchoReplyFields {
    std::uint16_t Identifier = 0;
    std::uint16_t Sequence = 0;
};

// The identifier and sequence of an echo reply that carries the token and a right checksum;
// nothing for any other ICMP message.
std::optional<TEchoReplyFields> ReadEchoReply(std::span<const std::uint8_t> message,
                                              const TEchoToken& token);

// An ICMP error (destination unreachable, time exceeded, parameter problem) about an echo
// request: its type and code, and the request's destination, identifier and sequence as the
// quoted packet holds them.
struct TEchoErrorFields {
    std::uint8_t Type = 0;
    std::uint8_t Code = 0;
    TIPv4Address Destination;
    std::uint16_t Identifier = 0;
    std::uint16_t Sequence = 0;
};

// The fields of an ICMP error message (without the IPv4 header it came in) that quotes an echo
// request; nothing for any other message. The quoted packet may be cut short after the first
// eight bytes of its ICMP header, as routers may send it.
std::optional<TEchoErrorFields> ReadEchoError(std::span<const std::uint8_t> message);

// The ICMP message inside an IPv4 packet, as a raw socket receives it; nothing when the packet
// is not a whole IPv4 packet carrying ICMP.
std::optional<std::span<const std::uint8_t>> IcmpMessageOf(std::span<const std::uint8_t> packet);

}  // namespace krt40
