// SPDX-License-Identifier: MIT
#include "tools/emulator/request_check.h"

#include <numeric>

#include "protocol/device_exchange.h"
#include "protocol/wire_format.h"

namespace krt40 {
namespace {

// Judges a datagram by its size, request code, address checksum and whole checksum, in that order;
// the first that fails gives the reason. The size must come first, since the later steps read at
// fixed offsets without looking at the length.
TRequestVerdict Rejected(std::string reason) {
    return {false, {}, std::move(reason)};
}

// Summed as unsigned int, then cut to the low byte: 250 + 10 = 260 gives 4.
std::uint8_t SumOf(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

}  // namespace

TRequestVerdict CheckSetAddressRequest(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != RequestSize) {
        return Rejected("délka " + std::to_string(datagram.size()) + " B místo " +
                        std::to_string(RequestSize) + " B");
    }
    const std::uint32_t code = ReadLittleEndian32(datagram.subspan<RequestCodeOffset, 4>());
    if (code != RequestCode) {
        return Rejected("kód požadavku " + std::to_string(code) + " místo " +
                        std::to_string(RequestCode));
    }
    if (SumOf(datagram.subspan(NewAddressOffset, 5)) != 255) {
        return Rejected("chybný kontrolní součet adresy");
    }
    if (SumOf(datagram) != 255) {
        return Rejected("chybný kontrolní součet požadavku");
    }
    TIPv4Address::TBytes address{};
    for (std::size_t i = 0; i < address.size(); ++i) {
        address[i] = datagram[NewAddressOffset + i];
    }
    return {true, TIPv4Address::FromBytes(address), {}};
}

}  // namespace krt40
