// SPDX-License-Identifier: MIT
#include "protocol/device_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "protocol/messages.h"
#include "protocol/typed_address.h"
#include "tests/support/fake_sockets.h"
#include "tests/support/row_name.h"
#include "tests/support/sockets_failure_test.h"
#include "tests/support/sockets_failures.h"

namespace krt40 {
namespace {

using test::TArrival;
using test::TFakeSockets;
using test::TSocketsCall;

using test::Ack;

// Counts the waits and writes them to the shared log, so the order of sends and polls shows.
class TRecordingWait final : public TExchangeEvents {
public:
    explicit TRecordingWait(std::vector<std::string>& log) : Log(log) {}
    void WaitBeforePoll() override {
        ++Waits;
        Log.push_back("Wait");
    }
    void DatagramReceived(std::span<const std::uint8_t> datagram) override {
        // Copies the bytes, because a span does not own them and the datagram may be gone once the
        // call returns.
        Received.emplace_back(datagram.begin(), datagram.end());
    }
    int Waits = 0;
    std::vector<std::vector<std::uint8_t>> Received;

private:
    std::vector<std::string>& Log;
};

class DeviceExchangeTest : public ::testing::Test {
protected:
    std::vector<std::string> Log;
    TFakeSockets Sockets{Log};
    TRecordingWait Wait{Log};
    const TSetAddressRequest Request = BuildSetAddressRequest(ParseIPAddress("10.1.2.100"));

    // Sends the request over a fresh link; gives the failure message, empty on success.
    std::string Exchange() {
        // Opened outside the try, so a failure to open escapes and fails the test instead of
        // passing for a send failure.
        TDeviceLink link = OpenDeviceLink("10.1.2.250", Sockets);
        try {
            SendRequest(link, Request, Wait);
        } catch (const EAbort& failure) {
            // Checked while the link is still in scope: SendRequest leaves closing to the link's
            // owner, and the socket goes only when this function returns.
            EXPECT_EQ(Sockets.OpenSockets, 1) << "the link stays open after a failed send";
            return failure.what();
        }
        EXPECT_EQ(Sockets.OpenSockets, 1);
        return {};
    }
};

struct TOpenFailureCase {
    const char* Name;
    // Empty where the sockets work and the device text alone makes the open fail.
    std::optional<TSocketsCall> FailingCall;
    std::string DeviceText;
    std::string_view Message;
    TFailureStep Step;
    // The whole log, releases included, compared entry by entry.
    std::vector<std::string> Calls;
};

class OpenDeviceLinkFailureTest : public ::testing::TestWithParam<TOpenFailureCase> {};

// The sockets layer's failures while opening, then the device addresses that cannot be used.
std::vector<TOpenFailureCase> OpenFailureCases() {
    std::vector<TOpenFailureCase> cases;
    for (const test::TSocketsFailure& failure : test::SocketsFailures()) {
        // A failure of a send cannot show here, since opening a link sends nothing.
        if (!failure.FailsASend()) {
            cases.push_back({failure.Name, failure.FailingCall, "10.1.2.250", failure.Message,
                             failure.Step, failure.OpenCalls});
        }
    }
    // The device address is judged only after Bind, so a bad address still goes through all four
    // opening calls. The release runs backwards: the socket first, then the startup.
    const std::vector<std::string> opened = {"Startup",  "CreateUdpSocket", "EnableBroadcast",
                                             "Bind 0:0", "CloseSocket",     "Cleanup"};
    cases.push_back({"ZeroAddress", std::nullopt, "0.0.0.0", MsgDeviceAddress,
                     TFailureStep::DeviceAddress, opened});
    cases.push_back({"UnknownName", std::nullopt, "no.such.host", MsgDeviceAddress,
                     TFailureStep::DeviceAddress, opened});
    // Two things are wrong at once, and Bind's message wins because it comes before the address is
    // looked at. The failed Bind is logged like a successful one, so the list of calls is the
    // same.
    cases.push_back({"BindBeforeZeroAddress", TSocketsCall::Bind, "0.0.0.0", MsgBind,
                     TFailureStep::Bind, opened});
    return cases;
}

TEST_P(OpenDeviceLinkFailureTest, RaisesItsMessageAndReleasesLastTakenFirst) {
    const TOpenFailureCase& testCase = GetParam();
    std::vector<std::string> log;
    TFakeSockets sockets(log);
    if (testCase.FailingCall) {
        sockets.Failing.insert(*testCase.FailingCall);
    }
    try {
        OpenDeviceLink(testCase.DeviceText, sockets);
        FAIL() << "the open should have failed";
    } catch (const EAbort& failure) {
        EXPECT_EQ(failure.what(), std::string(testCase.Message));
        EXPECT_EQ(failure.Step(), testCase.Step);
    }
    EXPECT_EQ(log, testCase.Calls);
    EXPECT_EQ(sockets.Startups, 0);
    EXPECT_EQ(sockets.OpenSockets, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, OpenDeviceLinkFailureTest, ::testing::ValuesIn(OpenFailureCases()),
                         test::TRowName{});

TEST_F(DeviceExchangeTest, OpenLinkHoldsOneStartupAndASocketUntilClosed) {
    Sockets.Hosts["device.local"] = ParseIPAddress("10.9.8.7");
    TDeviceLink link = OpenDeviceLink("device.local", Sockets);
    // The port is written as a number, so a changed constant would fail here instead of being
    // followed.
    EXPECT_EQ(link.Destination, (TSocketAddress{ParseIPAddress("10.9.8.7"), 8738}));
    EXPECT_EQ(Sockets.Startups, 1);
    EXPECT_EQ(Sockets.OpenSockets, 1);
    CloseDeviceLink(link);
    // Closing twice must be harmless, because the link also closes itself when it goes out of
    // scope. A second release would upset the counters checked below.
    CloseDeviceLink(link);
    EXPECT_EQ(Sockets.Startups, 0);
    EXPECT_EQ(Sockets.OpenSockets, 0);
    EXPECT_EQ(std::vector<std::string>(Log.end() - 2, Log.end()),
              (std::vector<std::string>{"CloseSocket", "Cleanup"}));
}

TEST_F(DeviceExchangeTest, LinkGoingOutOfScopeClosesIt) {
    { const TDeviceLink link = OpenDeviceLink("10.1.2.250", Sockets); }
    EXPECT_EQ(Sockets.Startups, 0);
    EXPECT_EQ(Sockets.OpenSockets, 0);
}

TEST_F(DeviceExchangeTest, SilenceGivesThreeSendsOfTwentyPollsEach) {
    EXPECT_EQ(Exchange(), MsgNoReply);
    std::vector<std::string> expected;
    for (int attempt = 0; attempt < SendAttempts; ++attempt) {
        expected.push_back("SendTo");
        expected.insert(expected.end(), PollsPerAttempt, "Wait");
    }
    // Skips the four opening calls and compares the next 3 * (1 + 20) = 63 entries. The closing
    // calls after them are left out.
    EXPECT_EQ(std::vector<std::string>(Log.begin() + 4, Log.begin() + 4 + std::ssize(expected)),
              expected);
    EXPECT_EQ(Sockets.Polls, 60);
    for (const auto& sent : Sockets.Sent) {
        // Given both ends of both ranges, std::equal also fails on a different length, so each
        // repeat must be the same request byte for byte.
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), Request.begin(), Request.end()));
    }
    EXPECT_EQ(Sockets.SentTo.front(), (TSocketAddress{ParseIPAddress("10.1.2.250"), 8738}));
}

// The sockets layer's failures of a send.
std::vector<test::TSocketsFailure> SendFailures() {
    std::vector<test::TSocketsFailure> failures;
    // The two iterators come from separate calls, so SocketsFailures has to give the same list
    // each time and not a fresh copy.
    std::copy_if(test::SocketsFailures().begin(), test::SocketsFailures().end(),
                 std::back_inserter(failures),
                 [](const test::TSocketsFailure& failure) { return failure.FailsASend(); });
    return failures;
}

using ShortSendTest = test::TSocketsFailureTest<DeviceExchangeTest>;

TEST_P(ShortSendTest, ShortSendRaisesWithTheReportedCountAtOnce) {
    const test::TSocketsFailure& failure = GetParam();
    failure.MakeFail(Sockets);
    EXPECT_EQ(Exchange(), failure.Message);
    // Only silence leads to another attempt. A failed send ends the exchange at once, with two
    // attempts unused.
    EXPECT_EQ(Sockets.Sends, 1);
}

INSTANTIATE_TEST_SUITE_P(Sends, ShortSendTest, ::testing::ValuesIn(SendFailures()),
                         test::TRowName{});

struct TReplyCase {
    const char* Name;
    // Each arrival is a number of polls that must pass first and then the datagram. With {20, Ack}
    // the first attempt's twenty polls stay empty and poll 21, after the second send, takes it.
    std::vector<TArrival> Arrivals;
    bool Acknowledged;
    int Sends;
    int Polls;
};

class SendRequestReplyTest : public DeviceExchangeTest,
                             public ::testing::WithParamInterface<TReplyCase> {};

// Fills up with 0xAB behind the head. A size below the head's own length would cut the head
// instead.
std::vector<std::uint8_t> Bytes(std::size_t size, std::vector<std::uint8_t> head = Ack) {
    head.resize(size, 0xAB);
    return head;
}

// A refused datagram uses up its poll but does not end the attempt, so the rows without an
// acknowledgement run to 3 sends and 3 * 20 = 60 polls. Four 0xFF bytes read as -1, the value of
// an empty poll, and must not count as a match. In OneDatagramPerPoll four datagrams are passed
// over and the fifth poll succeeds, still within the first send.
const TReplyCase ReplyCases[] = {
    {"ExactlyTheTag", {{0, Ack}}, true, 1, 1},
    {"TagThenAnything", {{0, Bytes(1500)}}, true, 1, 1},
    {"OversizedWithTag", {{0, Bytes(1501)}}, false, 3, 60},
    {"ThreeBytes", {{0, {0x00, 0x00, 0x07}}}, false, 3, 60},
    {"Empty", {{0, {}}}, false, 3, 60},
    {"OtherTag", {{0, {0x00, 0x00, 0x07, 0x01}}}, false, 3, 60},
    {"AllBitsSet", {{0, {0xFF, 0xFF, 0xFF, 0xFF}}}, false, 3, 60},
    {"OneDatagramPerPoll",
     {{0, {}}, {0, {1}}, {0, Bytes(2000)}, {0, {9, 9, 9, 9}}, {0, Ack}},
     true,
     1,
     5},
    {"LateForFirstAttempt", {{20, Ack}}, true, 2, 21},
    {"LateForSecondAttempt", {{40, Ack}}, true, 3, 41},
    {"LateForLastAttempt", {{60, Ack}}, false, 3, 60},
};

TEST_P(SendRequestReplyTest, AcceptsExactlyATaggedDatagramOfFourTo1500Bytes) {
    const TReplyCase& testCase = GetParam();
    Sockets.Arrivals.assign(testCase.Arrivals.begin(), testCase.Arrivals.end());
    EXPECT_EQ(Exchange(), testCase.Acknowledged ? "" : MsgNoReply);
    EXPECT_EQ(Sockets.Sends, testCase.Sends);
    EXPECT_EQ(Sockets.Polls, testCase.Polls);
    EXPECT_EQ(Wait.Waits, testCase.Polls) << "one wait before each poll";
}

INSTANTIATE_TEST_SUITE_P(Replies, SendRequestReplyTest, ::testing::ValuesIn(ReplyCases),
                         test::TRowName{});

// The call that fails as a poll looks for a datagram.
class ReceiveTroubleTest : public DeviceExchangeTest,
                           public ::testing::WithParamInterface<TSocketsCall> {};

TEST_P(ReceiveTroubleTest, ReceiveTroubleOnlyEmptiesThePoll) {
    // The failure stays set for the whole exchange, so the Ack that is ready from the start is
    // never taken. Each poll counts as empty and the exchange ends as silence, not with an error
    // of its own.
    Sockets.Failing = {GetParam()};
    Sockets.Arrivals = {{0, Ack}};
    EXPECT_EQ(Exchange(), MsgNoReply);
    EXPECT_EQ(Sockets.Polls, 60);
}

INSTANTIATE_TEST_SUITE_P(Calls, ReceiveTroubleTest,
                         ::testing::Values(TSocketsCall::WaitReadable, TSocketsCall::ReceiveFrom),
                         [](const auto& info) {
                             return info.param == TSocketsCall::WaitReadable ? "WaitReadable"
                                                                             : "ReceiveFrom";
                         });

TEST_F(DeviceExchangeTest, PollReadsFirstFourBytesLittleEndian) {
    TDeviceLink link = OpenDeviceLink("10.1.2.250", Sockets);
    // Nothing has arrived yet, and -1 stands for that.
    EXPECT_EQ(PollReply(link, Wait), -1);
    Sockets.Arrivals = {{0, {0x01, 0x02, 0x03, 0x04, 0x05}}, {0, Ack}};
    // The first byte is the lowest: 01 02 03 04 gives 0x04030201. The fifth byte plays no part in
    // the value.
    EXPECT_EQ(PollReply(link, Wait), 0x04030201);
    // The poll gives a signed value, so the tag is cast to compare like with like.
    EXPECT_EQ(PollReply(link, Wait), static_cast<std::int32_t>(AckTag));
    // Three polls but two datagrams: the empty one reports nothing to DatagramReceived.
    EXPECT_EQ(Wait.Received.size(), 2u);
}

TEST_F(DeviceExchangeTest, ValueToMatchComesFromTheRequest) {
    TSetAddressRequest request = Request;
    // Changes the last byte of the tag inside the request. The usual Ack then no longer matches
    // and costs the first poll, and the datagram ending in 0x5A matches on the second.
    request[AckTagOffset + 3] = 0x5A;
    Sockets.Arrivals = {{0, Ack}, {0, {0x00, 0x00, 0x07, 0x5A}}};
    TDeviceLink link = OpenDeviceLink("10.1.2.250", Sockets);
    SendRequest(link, request, Wait);
    EXPECT_EQ(Sockets.Polls, 2);
}

}  // namespace
}  // namespace krt40
