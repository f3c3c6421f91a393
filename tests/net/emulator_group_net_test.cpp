// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sockets/socket_handles.h"
#include "protocol/device_exchange.h"
#include "protocol/typed_address.h"
#include "tools/emulator/emulator_group.h"

namespace krt40 {
namespace {

// Two devices of one group that answer each request with the next from the same sender.
class AnswerWithTheNextInAGroupTest : public ::testing::Test {
protected:
    AnswerWithTheNextInAGroupTest() : Group(WithTheNext(), 2, Log) {}
    void SetUp() override {
#ifdef _WIN32
        // Wine listens on an interface's address as on every address of that interface, so only
        // one device a port fits on loopback.
        GTEST_SKIP() << "needs two listeners on 127.0.10.x:8738";
#endif
        Group.Open();
        Serving = std::thread([this] { Group.Run(Stop); });
    }
    ~AnswerWithTheNextInAGroupTest() override {
        Stop.store(true);
        if (Serving.joinable()) {
            Serving.join();
        }
    }

    static TEmulatorOptions WithTheNext() {
        TEmulatorOptions options;
        options.Listen = {ParseIPAddress("127.0.10.10"), DevicePort};
        options.AnswerWithNext = true;
        return options;
    }

    void Send(const char* device) {
        const TSetAddressRequest request = BuildSetAddressRequest(ParseIPAddress("10.1.2.100"));
        Sockets.SendTo(Requester.Get(), request, {ParseIPAddress(device), DevicePort});
    }

    // Where the acknowledgement that arrives next came from; "" when none comes within a minute,
    // a bound on a hang only.
    std::string AnsweredFrom() {
        if (Sockets.WaitReadable(Requester.Get(), std::chrono::minutes(1)) <= 0) {
            return "";
        }
        std::array<std::uint8_t, 16> buffer{};
        TSocketAddress sender;
        const std::ptrdiff_t received = Sockets.ReceiveFrom(Requester.Get(), buffer, sender);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + received),
                  (std::vector<std::uint8_t>{0x00, 0x00, 0x07, 0x00}));
        return FormatIPAddress(sender.Address) + ":" + std::to_string(sender.Port);
    }

    std::ostringstream Log;
    TEmulatorGroup Group;
    std::atomic<bool> Stop{false};
    std::thread Serving;
    TSocketsLayer& Sockets = SystemSockets();
    TSocketsStartup Startup = TSocketsStartup::Acquire(Sockets);
    TSocket Requester{Sockets, Sockets.CreateUdpSocket()};
};

TEST_F(AnswerWithTheNextInAGroupTest,
       TheNextRequestToEitherDeviceLetsOutTheAnswerHeldForItsSender) {
    ASSERT_TRUE(Requester);
    ASSERT_EQ(Sockets.Bind(Requester.Get(), {ParseIPAddress("127.0.0.1"), 0}), 0);
    // Each answer comes only after the request that let it out was handled, so each request
    // finds the one before held, although each device has a thread of its own.
    Send("127.0.10.10");
    Send("127.0.10.10");
    EXPECT_EQ(AnsweredFrom(), "127.0.10.10:8738");
    Send("127.0.10.11");
    EXPECT_EQ(AnsweredFrom(), "127.0.10.10:8738");
    Send("127.0.10.10");
    EXPECT_EQ(AnsweredFrom(), "127.0.10.11:8738");
}

}  // namespace
}  // namespace krt40
