// SPDX-License-Identifier: MIT
#include "tools/setip/setip_cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "krt40_version.h"
#include "tests/support/row_name.h"
#include "tests/support/setip_cli_fixture.h"
#include "tests/support/sockets_failures.h"

namespace krt40 {
namespace {

// Runs the krt40-setip command through the fixture's Run and judges it by exit code, both output
// streams and what the scripted sockets layer recorded. A test first sets up hosts, replies,
// neighbours or a failure, then calls Run, then looks at the results. The parameterised suites
// below derive from this class and add a table of cases each: consent, device failures, new
// addresses, usage and hostile arguments. Across them, unusable arguments must end before any
// request is sent.
class SetIpCliTest : public test::TSetIpCliFixture {};

// The leading zero in 010 must be read as decimal: read as octal it would be 8. The answer to the
// first request ends the exchange, so one send is expected, and standard output holds the result
// alone.
TEST_F(SetIpCliTest, YesSendsAndPrintsOneLine) {
    EXPECT_EQ(Run({"--yes", "10.1.2.250", "010.1.2.100"}), 0);
    EXPECT_EQ(Out.str(), "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n");
    EXPECT_EQ(Err.str(), "");
    EXPECT_EQ(Sockets.Sends, 1);
}

// A device given by name is looked up once: a second lookup may give another address, and the
// look at the neighbours after a silent exchange would then judge a device that got nothing.
TEST_F(SetIpCliTest, ADeviceNameIsLookedUpOnceForTheRequestsAndTheLookAfterThem) {
    Sockets.Hosts = {{"zarizeni.hala2", TIPv4Address::FromBytes({10, 1, 2, 4})}};
    // With no reply to any send, the exchange runs through its three requests and then turns to
    // the neighbour table.
    Sockets.ReplyToEachSend.reset();
    // Two looks: before the exchange the device is unknown, after it ARP has failed. Together with
    // the device being on the link, this lets the command say that no request arrived.
    Neighbours.Looks = {{}, {{"10.1.2.4", TNeighbourState::Failed}}};
    Neighbours.OnLink = {"10.1.2.4"};
    EXPECT_EQ(Run({"--yes", "zarizeni.hala2", "10.1.3.4"}), 1);
    EXPECT_EQ(Err.str(),
              "Zařízení se nehlásí.\nNa adrese 10.1.2.4 nic neodpovídá na ARP: žádný požadavek "
              "nedošel k žádnému zařízení.\n");
    EXPECT_EQ(Sockets.LookedUp, std::vector<std::string>{"zarizeni.hala2"});
    // ASSERT, because back() below needs at least one entry.
    ASSERT_EQ(Sockets.SentTo.size(), 3U);
    EXPECT_EQ(Sockets.SentTo.back().Address, TIPv4Address::FromBytes({10, 1, 2, 4}));
}

struct TConsentCase {
    const char* Name;
    const char* Input;
    // 0 also means that a request must have gone out, 3 that none may.
    int Exit;
};

// The answer counts as a whole word, in either case and with blanks around it, and needs no line
// break at its end. Anything longer, an empty line or the end of input is a refusal.
const TConsentCase ConsentCases[] = {
    {"A", "a\n", 0},
    {"Ano", "ano\n", 0},
    {"AnoInCapitals", "ANO\n", 0},
    {"YesWithBlanks", " Yes \r\n", 0},
    {"YUnended", "y", 0},
    {"N", "n\n", 3},
    {"EmptyLine", "\n", 3},
    {"NoAnswer", "", 3},
    {"AnoAndMore", "ano ne\n", 3},
    {"AnoMisspelt", "anoo\n", 3},
};

class SetIpCliConsentTest : public SetIpCliTest,
                            public ::testing::WithParamInterface<TConsentCase> {};

TEST_P(SetIpCliConsentTest, AnswersOnStandardInputDecideConsent) {
    const TConsentCase& testCase = GetParam();
    EXPECT_EQ(Run({"10.1.2.250", "10.1.2.100"}, testCase.Input), testCase.Exit);
    EXPECT_EQ(Sockets.Sends, testCase.Exit == 0 ? 1 : 0);
    const std::string err = Err.str();
    // rfind with position 0 tests whether the text starts with the question. It is expected on
    // standard error, which leaves standard output to the result.
    EXPECT_EQ(err.rfind("Opravdu provést změnu IP adresy na 10.1.2.100 ? ", 0), 0u) << err;
    if (testCase.Exit == 3) {
        EXPECT_NE(err.find("\nIP adresa nebyla nastavena.\n"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SetIpCliConsentTest, ::testing::ValuesIn(ConsentCases),
                         test::TRowName{});

// A device the command cannot use, by a failure of the sockets layer or by its address.
struct TDeviceFailureCase {
    std::string Name;
    std::string Device;
    std::string Message;
    int Exit;
    // Points into the list from SocketsFailures(), which must therefore outlive the cases. Null
    // for the rows that fail by their address alone.
    const test::TSocketsFailure* Failure;
};

class SetIpCliFailureTest : public SetIpCliTest,
                            public ::testing::WithParamInterface<TDeviceFailureCase> {};

TEST_P(SetIpCliFailureTest, FailuresGiveTheirMessageAndExitCode) {
    const TDeviceFailureCase& testCase = GetParam();
    // Has to come before Run, so that the failure is in place when the command first uses the
    // sockets.
    test::MakeFail(testCase.Failure, Sockets);
    EXPECT_EQ(Run({"-y", testCase.Device, "10.1.2.100"}), testCase.Exit);
    EXPECT_EQ(Err.str(), testCase.Message + "\n");
    // Both counts must be zero after every failure, whichever step it struck.
    EXPECT_EQ(Sockets.Startups, 0);
    EXPECT_EQ(Sockets.OpenSockets, 0);
}

// Takes each failure the shared list knows, so one added there is tested here without a change.
// The two rows added by hand need no failure: a zero address and an unknown name give the same
// message and exit code.
std::vector<TDeviceFailureCase> DeviceFailureCases() {
    std::vector<TDeviceFailureCase> cases;
    for (const test::TSocketsFailure& failure : test::SocketsFailures()) {
        cases.push_back(
            {failure.Name, "10.1.2.250", failure.Message, failure.SingleDeviceExit, &failure});
    }
    cases.push_back({"Device", "0.0.0.0", "Chybná IP adresa", 2, nullptr});
    cases.push_back({"UnknownHost", "no.such.host", "Chybná IP adresa", 2, nullptr});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Devices, SetIpCliFailureTest, ::testing::ValuesIn(DeviceFailureCases()),
                         test::TRowName{});

struct TZeroNewCase {
    const char* Name;
    const char* NewAddress;
};

// Forms that are not four numbers up to 255, and zero itself. A host name is refused too: names
// are accepted for the device only.
const TZeroNewCase ZeroNewCases[] = {
    {"Zero", "0.0.0.0"},       {"Name", "new.local"},           {"Empty", ""},
    {"ThreeNumbers", "1.2.3"}, {"NumberAbove255", "256.0.0.1"},
};

class SetIpCliZeroNewTest : public SetIpCliTest,
                            public ::testing::WithParamInterface<TZeroNewCase> {};

TEST_P(SetIpCliZeroNewTest, RefusesNewAddressThatWouldGoOutAsZeroBeforeAnythingHappens) {
    const char* newAddress = GetParam().NewAddress;
    EXPECT_EQ(Run({"--yes", "10.1.2.250", newAddress}), 2) << newAddress;
    EXPECT_EQ(Err.str().rfind("Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ", 0),
              0u);
    // The log stays empty only if the new address is judged before the device is looked up, even
    // with --yes given.
    EXPECT_TRUE(Log.empty()) << "the sockets layer is not touched";
}

INSTANTIATE_TEST_SUITE_P(NewAddresses, SetIpCliZeroNewTest, ::testing::ValuesIn(ZeroNewCases),
                         test::TRowName{});

struct TUsageCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* FirstLine;
};

// The last row passes an option of 1048576 characters, which the message must cut short and end
// with an ellipsis.
const TUsageCase UsageCases[] = {
    {"NoAddress", {}, "Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ."},
    {"OneAddress", {"10.1.2.250"}, "Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ."},
    {"ThreeAddresses", {"a", "b", "c"}, "Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ."},
    {"UnknownOption", {"--frobnicate", "a", "b"}, "Neznámá volba: --frobnicate"},
    {"UnknownOptionOfAMebibyte",
     {std::string(1 << 20, '-'), "a", "b"},
     "Neznámá volba: ----------------------------------------…"},
};

class SetIpCliUsageTest : public SetIpCliTest, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(SetIpCliUsageTest, UsageErrorsExitTwo) {
    const TUsageCase& testCase = GetParam();
    EXPECT_EQ(Run(testCase.Args), 2);
    // Compares all of standard error, so nothing may follow the hint about help.
    EXPECT_EQ(Err.str(), std::string(testCase.FirstLine) + "\nNápověda: krt40-setip --help\n");
}

INSTANTIATE_TEST_SUITE_P(Arguments, SetIpCliUsageTest, ::testing::ValuesIn(UsageCases),
                         test::TRowName{});

// Linux takes at most 128 KiB in one argument; the longest it passes on.
const std::string Longest(128 * 1024 - 1, '7');

struct THostileCase {
    const char* Name;
    std::string Device;
    std::string New;
    int Exit;
    std::string Err;
};

// Arguments come back in messages cut to 40 bytes and with control characters and broken UTF-8
// shown as "?". The two bytes of U+009B make one "?", as does a stray byte. In the last row the
// first "č" would take bytes 40 and 41, so the cut falls before it, at 39. Some literals are split
// in two because a hex escape would otherwise swallow the letters or digits after it.
const THostileCase HostileCases[] = {
    {"LongNew", "10.1.2.250", Longest, 2,
     "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: " + Longest.substr(0, 40) +
         "…\nNápověda: krt40-setip --help\n"},
    {"LongDevice", Longest, "10.1.2.100", 2, "Chybná IP adresa\n"},
    {"ControlCharacters", "10.1.2.250",
     "\x1b[2J\x07"
     "bell\r",
     2,
     "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ?[2J?bell?\n"
     "Nápověda: krt40-setip --help\n"},
    {"InvalidUtf8", "\xff\xfe", "10.1.2.100", 2, "Chybná IP adresa\n"},
    // U+009B and a lone 0x9B byte each open a control sequence on some terminal.
    {"C1ControlsAndStrayBytes", "10.1.2.250",
     "\xc2\x9b"
     "2J\x9b"
     "2J\xc3",
     2,
     "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ?2J?2J?\n"
     "Nápověda: krt40-setip --help\n"},
    {"CutBetweenCharacters", "10.1.2.250", std::string(39, 'x') + "čč", 2,
     "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: " + std::string(39, 'x') +
         "…\nNápověda: krt40-setip --help\n"},
};

class SetIpCliHostileTest : public SetIpCliTest,
                            public ::testing::WithParamInterface<THostileCase> {};

TEST_P(SetIpCliHostileTest, HostileArgumentsGiveTheirMessageShownSafely) {
    const THostileCase& testCase = GetParam();
    EXPECT_EQ(Run({"--yes", testCase.Device, testCase.New}), testCase.Exit);
    EXPECT_EQ(Err.str(), testCase.Err);
    // This message means that the device was at fault, so its name must have reached the lookup
    // uncut. In the other rows the new address is refused.
    if (testCase.Err == "Chybná IP adresa\n") {
        EXPECT_EQ(Sockets.LookedUp, std::vector<std::string>{testCase.Device}) << "looked up whole";
    }
    // --yes is given, so it is not a missing consent that keeps the requests back.
    EXPECT_EQ(Sockets.Sends, 0);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SetIpCliHostileTest, ::testing::ValuesIn(HostileCases),
                         test::TRowName{});

TEST_F(SetIpCliTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Out.str().rfind("Použití: krt40-setip [--yes] [-v] ZAŘÍZENÍ NOVÁ\n", 0), 0u);
    // Empties the stream, so that the version can be compared as the whole output.
    Out.str("");
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(Out.str(), std::string("krt40-setip ") + Version + "\n");
}

// Without "--" the first address would be taken for an unknown option. Here it is read as the
// device and fails as an address, which the message shows.
TEST_F(SetIpCliTest, DoubleDashEndsOptions) {
    EXPECT_EQ(Run({"-y", "--", "-1.2.3.4", "10.1.2.100"}), 2);
    EXPECT_EQ(Err.str(), "Chybná IP adresa\n");
}

TEST_F(SetIpCliTest, VerboseShowsRequestAndReplyAndTerminalShowsProgress) {
    // The progress line "odesílám požadavek 1/3" is expected because standard error is a terminal;
    // the dumps come from -v.
    Console.ErrIsTerminal = true;
    EXPECT_EQ(Run({"-y", "-v", "10.1.2.250", "10.1.2.100"}), 0);
    // The request's 1049 bytes are 0x419, so the last row, at 0410, holds nine bytes and ends in
    // the check c6. The "*" stands for rows equal to the one above it. The new address is at 001a
    // to 001d, with its check 8e right after.
    EXPECT_EQ(Err.str(),
              "požadavek (1049 B):\n"
              "  0000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "  0010: 33 00 00 00 00 00 07 00 00 00 0a 01 02 64 8e 00\n"
              "  0020: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
              "  *\n"
              "  0410: 00 00 00 00 00 00 00 00 c6\n"
              "odesílám požadavek 1/3\n"
              "přijato (4 B):\n"
              "  0000: 00 00 07 00\n");
}

}  // namespace
}  // namespace krt40
