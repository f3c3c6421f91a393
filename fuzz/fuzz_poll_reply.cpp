// SPDX-License-Identifier: MIT
// The receive path of SendRequest fed arbitrary datagram sequences through the fake sockets
// layer: no crash, and acknowledged exactly when one of the datagrams that the 60 polls read
// is 4 to 1500 bytes long and begins with 00 00 07 00.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "protocol/device_exchange.h"
#include "tests/support/fake_sockets.h"

namespace {

class TNoWait final : public krt40::TExchangeEvents {
public:
    void WaitBeforePoll() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each datagram: a two-byte length, then that many bytes (fewer where the input ends).
    std::vector<std::vector<std::uint8_t>> datagrams;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = (std::size_t{data[at]} << 8 | data[at + 1]) % 2048;
        at += 2;
        const std::size_t taken = std::min(length, size - at);
        datagrams.emplace_back(data + at, data + at + taken);
        at += taken;
    }
    std::vector<std::string> log;
    krt40::test::TFakeSockets sockets(log);
    for (const auto& datagram : datagrams) {
        sockets.Arrivals.push_back({0, datagram});
    }

    int acknowledgedAtPoll = 0;
    for (std::size_t i = 0; i < datagrams.size() && i < 60; ++i) {
        const auto& d = datagrams[i];
        if (d.size() >= 4 && d.size() <= 1500 && d[0] == 0 && d[1] == 0 && d[2] == 7 && d[3] == 0) {
            acknowledgedAtPoll = static_cast<int>(i) + 1;
            break;
        }
    }

    krt40::TDeviceLink link = krt40::OpenDeviceLink("10.1.2.250", sockets);
    TNoWait wait;
    bool acknowledged = true;
    try {
        krt40::SendRequest(
            link, krt40::BuildSetAddressRequest(krt40::TIPv4Address::FromBytes({10, 1, 2, 100})),
            wait);
    } catch (const krt40::EAbort&) {
        acknowledged = false;
    }
    if (acknowledged != (acknowledgedAtPoll > 0)) {
        std::abort();
    }
    const int polls = acknowledged ? acknowledgedAtPoll : 60;
    if (sockets.Polls != polls || sockets.Sends != (polls - 1) / 20 + 1) {
        std::abort();
    }
    return 0;
}
