// SPDX-License-Identifier: MIT
#include "command/set_address_command.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "protocol/messages.h"
#include "protocol/typed_address.h"
#include "tests/support/fake_sockets.h"
#include "tests/support/row_name.h"
#include "tests/support/scripted_window.h"
#include "tests/support/sockets_failures.h"

namespace krt40 {
namespace {

using test::TFakeSockets;
using test::TScriptedWindow;
using test::TSocketsCall;

using test::Ack;
// Runs the set-address command against a scripted window and fake sockets and checks what the user
// sees, what is sent and what is released. The window and the sockets write to one shared log, so
// a single list shows how their calls interleave. A test first scripts consent, texts, replies or
// failures, then calls Run, then reads the returned step, the log, the questions and the messages.
// An empty result means success. The link must be closed before a failure message is shown, and
// the window is enabled again last.
const std::vector<std::string> OpenCalls = {"Startup", "CreateUdpSocket", "EnableBroadcast",
                                            "Bind 0:0"};

class SetAddressCommandTest : public ::testing::Test {
protected:
    // Must stay above the two fakes: members are built in the order of declaration, and both take
    // the log in their initialisers.
    std::vector<std::string> Log;
    TFakeSockets Sockets{Log};
    TScriptedWindow Ui{Log};

    std::optional<TFailureStep> Run() { return RunSetAddressCommand(Ui, Sockets); }

    // The counters fall again on release, so zero means that whatever was taken has been given
    // back, not that nothing was ever taken.
    void ExpectNothingHeld() const {
        EXPECT_EQ(Sockets.Startups, 0);
        EXPECT_EQ(Sockets.OpenSockets, 0);
    }
};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(SetAddressCommandTest, SuccessRunsEveryStepInOrderAndShowsNothing) {
    Sockets.ReplyToEachSend = Ack;
    EXPECT_EQ(Run(), std::nullopt);
    // Both texts are read before the sockets start, and the question waits until the link is open.
    // Receiving leaves no entry in this log, so SendTo is followed directly by CloseSocket.
    EXPECT_EQ(Log, Concat({{"Disable", "NewAddressText", "DeviceAddressText"},
                           OpenCalls,
                           {"Confirm", "SendTo", "CloseSocket", "Cleanup", "Enable"}}));
    EXPECT_EQ(Ui.Questions,
              (std::vector<std::string>{"Opravdu provést změnu IP adresy na 10.1.2.100 ?"}));
    EXPECT_TRUE(Ui.Messages.empty());
    EXPECT_EQ(Sockets.SentTo.at(0), (TSocketAddress{ParseIPAddress("10.1.2.250"), DevicePort}));
    // The address lies in the request with its first number first, so the byte at offset 3 is the
    // 100 of 10.1.2.100.
    EXPECT_EQ(Sockets.Sent.at(0)[NewAddressOffset + 3], 100);
    ExpectNothingHeld();
}

TEST_F(SetAddressCommandTest, RefusalIsShownAfterTheLinkIsClosedAndNothingIsSent) {
    Ui.Consent = false;
    EXPECT_EQ(Run(), TFailureStep::Refused);
    // Cleanup comes before ShowMessage, so neither socket nor startup is held while the user reads
    // the message.
    EXPECT_EQ(Log, Concat({{"Disable", "NewAddressText", "DeviceAddressText"},
                           OpenCalls,
                           {"Confirm", "CloseSocket", "Cleanup", "ShowMessage", "Enable"}}));
    EXPECT_EQ(Ui.Messages, (std::vector<std::string>{"IP adresa nebyla nastavena."}));
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

struct TFailureCase {
    const char* Name;
    std::string DeviceText;
    std::string_view Message;
    TFailureStep Step;
    // True where the run gets as far as the question, which comes after the link is opened and
    // before the first send.
    bool Asked;
    // Where the sockets layer fails the run, if it does.
    const test::TSocketsFailure* SocketsFailure;
};

class SetAddressCommandFailureTest : public SetAddressCommandTest,
                                     public ::testing::WithParamInterface<TFailureCase> {};

// The sockets layer's failures, which come before the question unless they fail a send; then a
// device address that cannot be used, and a device that does not answer.
std::vector<TFailureCase> FailureCases() {
    std::vector<TFailureCase> cases;
    for (const test::TSocketsFailure& failure : test::SocketsFailures()) {
        // The case keeps a pointer to the list's own element, so the list that SocketsFailures
        // gives must outlive the tests. FailsASend doubles as Asked, because a send is tried only
        // after consent.
        cases.push_back({failure.Name, "10.1.2.250", failure.Message, failure.Step,
                         failure.FailsASend(), &failure});
    }
    cases.push_back(
        {"ZeroDevice", "0.0.0.0", MsgDeviceAddress, TFailureStep::DeviceAddress, false, nullptr});
    cases.push_back({"Silence", "10.1.2.250", MsgNoReply, TFailureStep::NoReply, true, nullptr});
    return cases;
}

TEST_P(SetAddressCommandFailureTest, ShowsTheExactMessageWithTheLinkClosed) {
    const TFailureCase& testCase = GetParam();
    test::MakeFail(testCase.SocketsFailure, Sockets);
    Ui.DeviceText = testCase.DeviceText;

    EXPECT_EQ(Run(), testCase.Step);
    EXPECT_EQ(Ui.Messages, (std::vector<std::string>{std::string(testCase.Message)}));
    EXPECT_EQ(Ui.Questions.size(), testCase.Asked ? 1u : 0u);
    // Stops the test here if the log is too short, since the iterators below step back two entries
    // from its end.
    ASSERT_GE(Log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(Log.end() - 2, Log.end()),
              (std::vector<std::string>{"ShowMessage", "Enable"}));
    // A startup that failed leaves nothing to clean up, so that step has no Cleanup entry to look
    // for.
    if (testCase.Step != TFailureStep::SocketsStartup) {
        EXPECT_EQ(Log[Log.size() - 3], "Cleanup") << "the link is closed before the message";
    }
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Failures, SetAddressCommandFailureTest,
                         ::testing::ValuesIn(FailureCases()), test::TRowName{});

TEST_F(SetAddressCommandTest, NewAddressIsConvertedBeforeStartupSoNamesGiveZero) {
    Sockets.Hosts["device.local"] = ParseIPAddress("10.1.2.250");
    Sockets.Hosts["new.local"] = ParseIPAddress("10.1.2.100");
    Sockets.ReplyToEachSend = Ack;
    Ui.DeviceText = "device.local";
    Ui.NewText = "new.local";
    EXPECT_EQ(Run(), std::nullopt);
    EXPECT_EQ(Ui.Questions.at(0), "Opravdu provést změnu IP adresy na 0.0.0.0 ?");
    EXPECT_EQ(Sockets.SentTo.at(0).Address, ParseIPAddress("10.1.2.250"));
    const auto& sent = Sockets.Sent.at(0);
    // Takes five bytes: the four of the address and the check byte right after them, which is 0xFF
    // for an all-zero address. The added 1 makes the end iterator include the check byte.
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin() + NewAddressOffset,
                                        sent.begin() + AddressCheckOffset + 1),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF}));
}

struct TShownCase {
    const char* Name;
    const char* NewText;
    const char* Shown;
};

const TShownCase ShownCases[] = {
    {"LeadingZeros", "010.001.002.100", "10.1.2.100"},
    {"Empty", "", "0.0.0.0"},
    {"ThreeNumbers", "1.2.3", "0.0.0.0"},
    {"NumberAbove255", "256.1.2.3", "0.0.0.0"},
    {"TheDevicesOwn", "10.1.2.250", "10.1.2.250"},
};

class SetAddressCommandQuestionTest : public SetAddressCommandTest,
                                      public ::testing::WithParamInterface<TShownCase> {};

TEST_P(SetAddressCommandQuestionTest, QuestionShowsTheAddressAsItWillBeSent) {
    const TShownCase& testCase = GetParam();
    // Refusing ends the run right after the question, so no reply has to be scripted.
    Ui.Consent = false;
    Ui.NewText = testCase.NewText;
    Run();
    ASSERT_FALSE(Ui.Questions.empty());
    EXPECT_EQ(Ui.Questions.at(0),
              std::string("Opravdu provést změnu IP adresy na ") + testCase.Shown + " ?");
}

INSTANTIATE_TEST_SUITE_P(NewAddresses, SetAddressCommandQuestionTest,
                         ::testing::ValuesIn(ShownCases), test::TRowName{});

TEST_F(SetAddressCommandTest, OtherExceptionIsShownWithItsOwnMessage) {
    // Thrown from inside the run as a plain runtime_error, so it carries no failure step of its
    // own: the command reports Other and shows the exception's text unchanged.
    Ui.AtWait = [] { throw std::runtime_error("vnitřní chyba"); };
    EXPECT_EQ(Run(), TFailureStep::Other);
    EXPECT_EQ(Ui.Messages, (std::vector<std::string>{"vnitřní chyba"}));
    EXPECT_EQ(Log[Log.size() - 3], "Cleanup");
    ExpectNothingHeld();
}

TEST_F(SetAddressCommandTest, RepeatedRunsOfEveryOutcomeLeaveNothingBehind) {
    for (int round = 0; round < 50; ++round) {
        // The fakes live through all the rounds, so each round clears the last one's script.
        // Otherwise the Bind failure of round 2 would still be set in round 4, which is meant to
        // succeed.
        Sockets.Failing.clear();
        Sockets.ReplyToEachSend.reset();
        Ui.Consent = true;
        // Fifty rounds give success and refusal 13 turns each and the two opening failures 12
        // each.
        switch (round % 4) {
            case 0:
                Sockets.ReplyToEachSend = Ack;
                break;
            case 1:
                Ui.Consent = false;
                break;
            case 2:
                Sockets.Failing.insert(TSocketsCall::Bind);
                break;
            default:
                Sockets.Failing.insert(TSocketsCall::EnableBroadcast);
                break;
        }
        Run();
        ASSERT_EQ(Sockets.Startups, 0) << "round " << round;
        ASSERT_EQ(Sockets.OpenSockets, 0) << "round " << round;
        ASSERT_EQ(Log.back(), "Enable");
    }
}

}  // namespace
}  // namespace krt40
