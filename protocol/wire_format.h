// SPDX-License-Identifier: MIT
// The request's numbers as they go onto the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace krt40 {

// The request's 32-bit fields go onto the wire lowest byte first, whatever the host's order.
inline void StoreLittleEndian32(std::span<std::uint8_t, 4> bytes, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline std::uint32_t ReadLittleEndian32(std::span<const std::uint8_t, 4> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

}  // namespace krt40
