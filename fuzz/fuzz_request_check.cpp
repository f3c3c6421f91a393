// SPDX-License-Identifier: MIT
// The emulator's request check on arbitrary bytes: it accepts exactly the datagrams of 1049
// bytes with request code 51 whose address bytes and whole sum to 255, and gives their address.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>

#include "protocol/device_exchange.h"
#include "tools/emulator/request_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    const krt40::TRequestVerdict verdict = krt40::CheckSetAddressRequest(datagram);
    const auto sum = [](std::span<const std::uint8_t> bytes) {
        return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
    };
    const bool good = size == krt40::RequestSize && data[16] == 51 && data[17] == 0 &&
                      data[18] == 0 && data[19] == 0 && sum(datagram.subspan(26, 5)) == 255 &&
                      sum(datagram) == 255;
    if (verdict.Accepted != good || verdict.Accepted != verdict.Reason.empty()) {
        std::abort();
    }
    if (good) {
        const krt40::TIPv4Address::TBytes address = verdict.NewAddress.Bytes();
        if (!std::equal(address.begin(), address.end(), data + 26)) {
            std::abort();
        }
        // Where everything but the checked fields is as the builder writes it, the checks leave
        // no freedom: the datagram is the built request.
        const krt40::TSetAddressRequest rebuilt = krt40::BuildSetAddressRequest(verdict.NewAddress);
        const auto sameAt = [&](std::size_t from, std::size_t to) {
            return std::equal(rebuilt.begin() + from, rebuilt.begin() + to, data + from);
        };
        if (sameAt(0, 16) && sameAt(20, 26) && sameAt(31, 1048) && !sameAt(0, 1049)) {
            std::abort();
        }
    }
    return 0;
}
