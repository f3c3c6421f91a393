// SPDX-License-Identifier: MIT
// The exchange's machine alone, driven in virtual time against a socket queue in memory: the
// steps it asks for, in order, and how it ends.
#include "protocol/exchange_machine.h"

#include <gtest/gtest.h>

#include <deque>

#include "protocol/device_exchange.h"
#include "protocol/typed_address.h"
#include "tests/support/fake_sockets.h"

namespace krt40 {
namespace {

using namespace std::chrono_literals;

using test::Ack;

// Runs the exchange's state machine without sockets or real time. Drive plays the caller: it asks
// Next for a step, carries it out against a queue of timed datagrams, and reports the outcome
// through Sent, Waited, Received or ReceivedNothing before asking again. It writes each step down
// as text, and the table of cases compares that record, the virtual end time and the machine's own
// counters. The last two tests call the machine by hand, for a changed tag and for reports that do
// not fit the step asked for.
std::vector<std::uint8_t> Bytes(std::size_t size, std::vector<std::uint8_t> head = Ack) {
    // Keeps the head and fills up to the size with 0xAB, so by default the result begins as an
    // acknowledgement does. A size below the head's would cut the head short.
    head.resize(size, 0xAB);
    return head;
}

const TIPv4Address Device = TIPv4Address::FromBytes({10, 1, 2, 250});
// The same address that the table's test puts in its request, so a reply from it is one from the
// device after the change.
const TIPv4Address NewAddress = TIPv4Address::FromBytes({10, 1, 2, 100});
const TIPv4Address Other = TIPv4Address::FromBytes({10, 1, 2, 11});
const TIPv4Address Another = TIPv4Address::FromBytes({10, 1, 2, 12});

// A datagram that reaches the socket At after the first send, from the device unless said.
struct TTimedDatagram {
    // Rows list datagrams in order of this time, because Drive looks only at the front of the
    // queue: an earlier one placed behind a later one would wait for it.
    std::chrono::milliseconds At;
    std::vector<std::uint8_t> Bytes;
    TIPv4Address From = Device;
};

// What the drive saw: every step in order, the empty polls between others counted as one entry.
struct TDrive {
    std::vector<std::string> Steps;
    // The virtual time at which the machine said it had finished, counted from the first send.
    std::chrono::milliseconds Finished{0};
};

// Runs the machine to its end: waits pass in virtual time, each read takes the first datagram
// that has arrived by then and leaves the rest queued, and a datagram longer than the buffer is
// a receive error, as the sockets layer reports it.
TDrive Drive(TExchange& exchange, std::deque<TTimedDatagram> arrivals,
             std::vector<std::ptrdiff_t> sendReports) {
    TDrive drive;
    std::chrono::milliseconds now{0};
    int emptyPolls = 0;
    // Writes out the counted empty polls before the new entry, so the record keeps its order:
    // after 20 of them, the send at 2000 is preceded by one line for all 20.
    const auto step = [&](std::string text) {
        if (emptyPolls > 0) {
            drive.Steps.push_back(std::to_string(emptyPolls) + " × (wait 100, read -)");
            emptyPolls = 0;
        }
        drive.Steps.push_back(std::move(text));
    };
    // The last wait is kept back until its read is known, since a wait followed by an empty read
    // goes into the count and not into the record.
    std::string waited;
    // The bound turns a machine that never ends into a failed test and not a hang. The longest
    // case takes 124 rounds: three attempts of one send and 20 polls of two steps each, then the
    // end.
    for (int steps = 0; steps < 1000; ++steps) {
        const TExchangeAction action = exchange.Next();
        switch (action.Step) {
            case TExchangeStep::Send: {
                EXPECT_EQ(action.Datagram.size(), RequestSize);
                // What the send is said to have returned: the next value from the list, or the
                // full size once the list is empty.
                const std::ptrdiff_t reported =
                    sendReports.empty() ? static_cast<std::ptrdiff_t>(action.Datagram.size())
                                        : sendReports.front();
                if (!sendReports.empty()) {
                    sendReports.erase(sendReports.begin());
                }
                // Recorded before the result is reported, so a send that fails still shows in the
                // steps.
                step("send " + std::to_string(action.Attempt) + " at " +
                     std::to_string(now.count()));
                exchange.Sent(reported);
                break;
            }
            case TExchangeStep::Wait:
                // Virtual time moves only here; sends and reads take none.
                now += action.Wait;
                waited = "wait " + std::to_string(action.Wait.count());
                exchange.Waited();
                break;
            case TExchangeStep::Read:
                // A datagram due exactly now has arrived. One due at 1950 is read at 2000, but one
                // due at 2001 is missed there and read at 2100, within the second attempt.
                if (arrivals.empty() || arrivals.front().At > now) {
                    // Only the usual 100 ms wait is folded into the count. Any other length is
                    // written out, so a change in the polling interval shows up in the comparison.
                    if (waited == "wait 100") {
                        ++emptyPolls;
                    } else {
                        step(waited);
                        step("read -");
                    }
                    exchange.ReceivedNothing();
                    break;
                }
                step(waited);
                if (arrivals.front().Bytes.size() > ReplyBufferSize) {
                    step("read error");
                    // The machine hears of a receive error as an empty read. The datagram still
                    // leaves the queue below, so the next poll finds the one behind it.
                    exchange.ReceivedNothing();
                } else {
                    // A reference into the queue, so the datagram may be taken off only after the
                    // machine has been given it.
                    const std::vector<std::uint8_t>& datagram = arrivals.front().Bytes;
                    step("read " + std::to_string(datagram.size()) + " B");
                    exchange.Received(datagram, arrivals.front().From);
                }
                arrivals.pop_front();
                break;
            case TExchangeStep::Finished:
                // Also writes out empty polls still being counted, such as the last 20 of a silent
                // exchange.
                step("end");
                drive.Finished = now;
                return drive;
        }
    }
    ADD_FAILURE() << "the exchange did not end";
    return drive;
}

// One exchange: what arrives and what the sends report, then the record, the end and the counters
// expected from it.
struct TMachineCase {
    const char* Name;
    // Whose acknowledgement counts: anyone's unless given.
    std::optional<TOwnAddresses> Only;
    std::vector<TTimedDatagram> Arrivals;
    // What each send reports, in order; the whole request for sends beyond the list.
    std::vector<std::ptrdiff_t> SendReports;
    std::vector<std::string> Steps;
    TExchangeEnd End;
    std::string Message;
    int Attempt;
    // Counts only sends that reported the whole request, so it can fall behind Attempt: a short
    // count on the second send leaves Attempt at 2 and this at 1.
    int Sent;
    std::chrono::milliseconds Finished;
    // Senders outside Only whose acknowledgement was read, each once, in the order first heard. In
    // the table Other acknowledges twice but is listed once, and Another is listed for its
    // acknowledgement, not for its earlier 9, 9, 9, 9.
    std::vector<TIPv4Address> Elsewhere;
};

// GoogleTest finds this by argument lookup and prints the name in place of the row's raw bytes.
void PrintTo(const TMachineCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

// One attempt without an answer: 20 polls of 100 ms make the 2000 ms between sends. It has to stay
// above the table, since globals in one file are initialized in order and the table copies it.
const std::string Empty20 = "20 × (wait 100, read -)";

// The times rest on three attempts of 2000 ms, so silence ends at 6000 and an acknowledgement at
// 6001 comes too late. A reply of 1500 bytes still fits the buffer, and 1501 is an error.
const TMachineCase MachineCases[] = {
    {"AckAtFirstPoll",
     std::nullopt,
     {{0ms, Ack}},
     {},
     {"send 1 at 0", "wait 100", "read 4 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     1,
     1,
     100ms,
     {}},
    {"AckAtTwentiethPoll",
     std::nullopt,
     {{1950ms, Bytes(1500)}},
     {},
     {"send 1 at 0", "19 × (wait 100, read -)", "wait 100", "read 1500 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     1,
     1,
     2000ms,
     {}},
    {"LateAckReadByTheNextAttemptsFirstPoll",
     std::nullopt,
     {{2001ms, Ack}},
     {},
     {"send 1 at 0", Empty20, "send 2 at 2000", "wait 100", "read 4 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     2,
     2,
     2100ms,
     {}},
    {"ForeignDatagramsOneReadPerPoll",
     std::nullopt,
     {{10ms, {0x00, 0x00, 0x07}}, {10ms, {9, 9, 9, 9}}, {10ms, {}}, {10ms, Ack}},
     {},
     {"send 1 at 0", "wait 100", "read 3 B", "wait 100", "read 4 B", "wait 100", "read 0 B",
      "wait 100", "read 4 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     1,
     1,
     400ms,
     {}},
    {"OversizeDatagramEmptiesItsPoll",
     std::nullopt,
     {{10ms, Bytes(1501)}, {10ms, Ack}},
     {},
     {"send 1 at 0", "wait 100", "read error", "wait 100", "read 4 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     1,
     1,
     200ms,
     {}},
    {"SendFailsAtOnce",
     std::nullopt,
     {{0ms, Ack}},
     {-1},
     {"send 1 at 0", "end"},
     TExchangeEnd::SendFailed,
     "send vrací -1",
     1,
     0,
     0ms,
     {}},
    {"ShortCountOnTheSecondSend",
     std::nullopt,
     {},
     {1049, 1048},
     {"send 1 at 0", Empty20, "send 2 at 2000", "end"},
     TExchangeEnd::SendFailed,
     "send vrací 1048",
     2,
     1,
     2000ms,
     {}},
    {"SilenceToTheEnd",
     std::nullopt,
     {{6001ms, Ack}},
     {},
     {"send 1 at 0", Empty20, "send 2 at 2000", Empty20, "send 3 at 4000", Empty20, "end"},
     TExchangeEnd::Silent,
     "Zařízení se nehlásí.",
     3,
     3,
     6000ms,
     {}},
    {"AcknowledgementsFromElsewhereCountForNothing",
     TOwnAddresses{Device, NewAddress},
     {{10ms, Ack, Other}, {10ms, {9, 9, 9, 9}, Another}, {10ms, Ack, Another}, {10ms, Ack, Other}},
     {},
     {"send 1 at 0", "wait 100", "read 4 B", "wait 100", "read 4 B", "wait 100", "read 4 B",
      "wait 100", "read 4 B", "16 × (wait 100, read -)", "send 2 at 2000", Empty20,
      "send 3 at 4000", Empty20, "end"},
     TExchangeEnd::Silent,
     "Zařízení se nehlásí.",
     3,
     3,
     6000ms,
     {Other, Another}},
    {"OwnAcknowledgementAfterOneFromElsewhere",
     TOwnAddresses{Device, NewAddress},
     {{10ms, Ack, Other}, {10ms, Ack, NewAddress}},
     {},
     {"send 1 at 0", "wait 100", "read 4 B", "wait 100", "read 4 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     1,
     1,
     200ms,
     {Other}},
    {"AnySenderAcknowledgesWhereAnyCounts",
     std::nullopt,
     {{10ms, Ack, Other}},
     {},
     {"send 1 at 0", "wait 100", "read 4 B", "end"},
     TExchangeEnd::Acknowledged,
     "",
     1,
     1,
     100ms,
     {}},
};

class ExchangeMachineTest : public ::testing::TestWithParam<TMachineCase> {};

TEST_P(ExchangeMachineTest, AsksForEachStepInTurnAndEndsAsTheWireSays) {
    const TMachineCase& testCase = GetParam();
    const TSetAddressRequest request = BuildSetAddressRequest(ParseIPAddress("10.1.2.100"));
    // The exchange sends out of this request's own memory, so the request has to live as long as
    // the exchange does.
    TExchange exchange(request, testCase.Only);
    const TDrive drive =
        Drive(exchange, {testCase.Arrivals.begin(), testCase.Arrivals.end()}, testCase.SendReports);
    EXPECT_EQ(drive.Steps, testCase.Steps);
    EXPECT_EQ(drive.Finished, testCase.Finished);
    EXPECT_EQ(exchange.End(), testCase.End);
    EXPECT_EQ(exchange.FailureMessage(), testCase.Message);
    // Every end but an acknowledgement has to carry a failure.
    EXPECT_EQ(exchange.Failure().has_value(), testCase.End != TExchangeEnd::Acknowledged);
    EXPECT_EQ(exchange.Attempt(), testCase.Attempt);
    EXPECT_EQ(exchange.RequestsSent(), testCase.Sent);
    EXPECT_EQ(exchange.AnsweredElsewhere(), testCase.Elsewhere);
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Wire, ExchangeMachineTest, ::testing::ValuesIn(MachineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The value to match is the request's own, and every send carries the request's bytes.
TEST(ExchangeMachine, MatchesTheTagOfTheRequestItSends) {
    TSetAddressRequest request = BuildSetAddressRequest(TIPv4Address());
    // Changes the last of the tag's four bytes, so the usual acknowledgement differs from it in
    // that byte alone.
    request[AckTagOffset + 3] = 0x5A;
    TExchange exchange(request);
    const TExchangeAction send = exchange.Next();
    // Compares addresses, not contents: the datagram to send is a view of the caller's request and
    // no copy.
    EXPECT_EQ(send.Datagram.data(), request.data());
    exchange.Sent(RequestSize);
    exchange.Waited();
    exchange.Received(Ack, Device);
    EXPECT_EQ(exchange.Next().Step, TExchangeStep::Wait) << "the fixed tag no longer matches";
    exchange.Waited();
    // The same reply with its last byte set to 0x5A now matches, and the exchange ends on its
    // second poll.
    exchange.Received(std::vector<std::uint8_t>{0x00, 0x00, 0x07, 0x5A}, Device);
    EXPECT_EQ(exchange.Next().Step, TExchangeStep::Finished);
    EXPECT_EQ(exchange.End(), TExchangeEnd::Acknowledged);
}

// News that does not fit the step asked for changes nothing: a read before the wait is over
// cannot take a reply early, and a datagram too long for the buffer never acknowledges.
TEST(ExchangeMachine, NewsOutOfTurnIsIgnored) {
    const TSetAddressRequest request = BuildSetAddressRequest(TIPv4Address());
    TExchange exchange(request);
    // Nothing has been sent yet, so this acknowledgement is dropped and the machine still asks for
    // its first send.
    exchange.Received(Ack, Device);
    EXPECT_EQ(exchange.Next().Step, TExchangeStep::Send);
    exchange.Sent(RequestSize);
    // The machine is due to wait, so neither this reply nor the second report of a send may move
    // it on; the count of requests stays at 1.
    exchange.Received(Ack, Device);
    exchange.Sent(RequestSize);
    EXPECT_EQ(exchange.Next().Step, TExchangeStep::Wait);
    EXPECT_EQ(exchange.RequestsSent(), 1);
    exchange.Waited();
    // It begins with a valid acknowledgement and comes at the right step, so only its length of
    // 1501 bytes can rule it out. The poll counts as empty and the next wait follows.
    exchange.Received(Bytes(1501), Device);
    EXPECT_EQ(exchange.Next().Step, TExchangeStep::Wait);
}

}  // namespace
}  // namespace krt40
