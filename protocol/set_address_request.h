// SPDX-License-Identifier: MIT
// The set-address request's size and fields, and the schedule it is sent on.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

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

}  // namespace krt40
