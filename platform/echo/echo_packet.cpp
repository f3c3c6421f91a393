// SPDX-License-Identifier: MIT
#include "platform/echo/echo_packet.h"

#include <algorithm>

namespace krt40 {
namespace {

// Builds the 24-byte echo request that goes out on a socket and reads replies and quoted requests
// back out of received bytes, keeping no state between calls. Bytes from a raw socket pass through
// IcmpMessageOf first, which strips the IPv4 header; ReadEchoError and ReadEchoReply expect to
// start at the ICMP type byte. Indexing a span checks no bounds, so each reader tests the size
// before it touches a byte, and gives nothing on a mismatch.
constexpr std::size_t MinIpHeaderSize = 20;
constexpr std::uint8_t IcmpProtocol = 1;

void StoreBigEndian16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
}

std::uint16_t ReadBigEndian16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

}  // namespace

// An odd last byte counts as the high half of a word: 08 00 01 sums to 0x0900 and gives 0xF6FF.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t high = bytes[i];
        const std::uint32_t low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        sum += (high << 8) | low;
    }
    // One fold can carry again: 0x1FFFF becomes 0x10000, and only the second pass gives 1.
    while (sum > 0xFFFF) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

TEchoMessage BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence,
                              const TEchoToken& token) {
    TEchoMessage message{};
    message[0] = EchoRequestType;
    StoreBigEndian16(message, 4, identifier);
    StoreBigEndian16(message, 6, sequence);
    std::copy(token.begin(), token.end(), message.begin() + EchoHeaderSize);
    // Last, as the sum covers every other field while bytes 2 and 3 are still zero.
    StoreBigEndian16(message, 2, InternetChecksum(message));
    return message;
}

std::optional<TEchoReplyFields> ReadEchoReply(std::span<const std::uint8_t> message,
                                              const TEchoToken& token) {
    // The size test must stay first, as the others index the message. Summed with its own checksum
    // in place, an intact message gives 0.
    if (message.size() != EchoHeaderSize + EchoTokenSize || message[0] != EchoReplyType ||
        message[1] != 0 || InternetChecksum(message) != 0 ||
        !std::equal(token.begin(), token.end(), message.begin() + EchoHeaderSize)) {
        return std::nullopt;
    }
    return TEchoReplyFields{ReadBigEndian16(message, 4), ReadBigEndian16(message, 6)};
}

std::optional<TEchoErrorFields> ReadEchoError(std::span<const std::uint8_t> message) {
    constexpr std::uint8_t Unreachable = 3;
    constexpr std::uint8_t TimeExceeded = 11;
    constexpr std::uint8_t ParameterProblem = 12;
    if (message.size() < EchoHeaderSize ||
        (message[0] != Unreachable && message[0] != TimeExceeded &&
         message[0] != ParameterProblem)) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> quoted = message.subspan(EchoHeaderSize);
    if (quoted.size() < MinIpHeaderSize || (quoted[0] >> 4) != 4 || quoted[9] != IcmpProtocol) {
        return std::nullopt;
    }
    // The low four bits count 4-byte words: 0x45 gives 20 bytes, 0x46 gives 24, so the quoted ICMP
    // header has no fixed offset.
    const std::size_t headerSize = std::size_t{quoted[0] & 0x0Fu} * 4;
    if (headerSize < MinIpHeaderSize || quoted.size() < headerSize + EchoHeaderSize ||
        quoted[headerSize] != EchoRequestType) {
        return std::nullopt;
    }
    TIPv4Address::TBytes destination{};
    std::copy_n(quoted.begin() + 16, destination.size(), destination.begin());
    return TEchoErrorFields{message[0], message[1], TIPv4Address::FromBytes(destination),
                            ReadBigEndian16(quoted, headerSize + 4),
                            ReadBigEndian16(quoted, headerSize + 6)};
}

std::optional<std::span<const std::uint8_t>> IcmpMessageOf(std::span<const std::uint8_t> packet) {
    if (packet.size() < MinIpHeaderSize || (packet[0] >> 4) != 4 || packet[9] != IcmpProtocol) {
        return std::nullopt;
    }
    const std::size_t headerSize = std::size_t{packet[0] & 0x0Fu} * 4;
    // The header's own length bounds the message, so trailing bytes are dropped: 60 received with
    // a total of 44 and a 20-byte header leave 24.
    const std::size_t totalSize = ReadBigEndian16(packet, 2);
    if (headerSize < MinIpHeaderSize || totalSize < headerSize || totalSize > packet.size()) {
        return std::nullopt;
    }
    return packet.subspan(headerSize, totalSize - headerSize);
}

}  // namespace krt40
