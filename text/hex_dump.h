// SPDX-License-Identifier: MIT
// Bytes as a hex dump for the terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace krt40 {

// The bytes as lines of sixteen, "  0000: 00 01 ...", each with its line end. A row like the one
// before is shown as one "  *" line, as hexdump does: the request is mostly zeros.
std::string HexDump(std::span<const std::uint8_t> bytes);

}  // namespace krt40
