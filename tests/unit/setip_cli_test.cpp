// SPDX-License-Identifier: MIT
#include "tools/setip/setip_cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "krt40_version.h"
#include "tests/support/setip_cli_fixture.h"
#include "tests/support/sockets_failures.h"

namespace krt40 {
namespace {

class SetIpCliTest : public test::TSetIpCliFixture {};

TEST_F(SetIpCliTest, YesSendsAndPrintsOneLine) {
    EXPECT_EQ(Run({"--yes", "10.1.2.250", "010.1.2.100"}), 0);
    EXPECT_EQ(Out.str(), "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n");
    EXPECT_EQ(Err.str(), "");
    EXPECT_EQ(Sockets.Sends, 1);
}

TEST_F(SetIpCliTest, AnswersOnStandardInputDecideConsent) {
    const struct {
        const char* Input;
        int Exit;
    } cases[] = {
        {"a\n", 0}, {"ano\n", 0}, {"ANO\n", 0}, {" Yes \r\n", 0}, {"y", 0},
        {"n\n", 3}, {"\n", 3},    {"", 3},      {"ano ne\n", 3},  {"anoo\n", 3},
    };
    for (const auto& testCase : cases) {
        Err.str("");
        In.clear();
        Sockets.Sends = 0;
        EXPECT_EQ(Run({"10.1.2.250", "10.1.2.100"}, testCase.Input), testCase.Exit)
            << testCase.Input;
        EXPECT_EQ(Sockets.Sends, testCase.Exit == 0 ? 1 : 0);
        const std::string err = Err.str();
        EXPECT_EQ(err.rfind("Opravdu provést změnu IP adresy na 10.1.2.100 ? ", 0), 0u) << err;
        if (testCase.Exit == 3) {
            EXPECT_NE(err.find("\nIP adresa nebyla nastavena.\n"), std::string::npos) << err;
        }
    }
}

TEST_F(SetIpCliTest, FailuresGiveTheirMessageAndExitCode) {
    const auto expect = [&](const std::string& name, const std::string& device,
                            const std::string& message, int exit) {
        Err.str("");
        EXPECT_EQ(Run({"-y", device, "10.1.2.100"}), exit) << name;
        EXPECT_EQ(Err.str(), message + "\n") << name;
        EXPECT_EQ(Sockets.Startups, 0);
        EXPECT_EQ(Sockets.OpenSockets, 0);
    };
    for (const test::TSocketsFailure& failure : test::SocketsFailures()) {
        failure.MakeFail(Sockets);
        expect(failure.Name, "10.1.2.250", failure.Message, failure.SingleDeviceExit);
    }
    Sockets.Failing.clear();
    Sockets.SendResult.reset();
    expect("Device", "0.0.0.0", "Chybná IP adresa", 2);
    expect("UnknownHost", "no.such.host", "Chybná IP adresa", 2);
}

TEST_F(SetIpCliTest, RefusesNewAddressThatWouldGoOutAsZeroBeforeAnythingHappens) {
    for (const char* newAddress : {"0.0.0.0", "new.local", "", "1.2.3", "256.0.0.1"}) {
        Err.str("");
        EXPECT_EQ(Run({"--yes", "10.1.2.250", newAddress}), 2) << newAddress;
        EXPECT_EQ(
            Err.str().rfind("Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ", 0),
            0u);
    }
    EXPECT_TRUE(Log.empty()) << "the sockets layer is not touched";
}

TEST_F(SetIpCliTest, UsageErrorsExitTwo) {
    const struct {
        std::vector<std::string> Args;
        const char* FirstLine;
    } cases[] = {
        {{}, "Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ."},
        {{"10.1.2.250"}, "Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ."},
        {{"a", "b", "c"}, "Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ."},
        {{"--frobnicate", "a", "b"}, "Neznámá volba: --frobnicate"},
        {{std::string(1 << 20, '-'), "a", "b"},
         "Neznámá volba: ----------------------------------------…"},
    };
    for (const auto& testCase : cases) {
        Err.str("");
        EXPECT_EQ(Run(testCase.Args), 2);
        EXPECT_EQ(Err.str(), std::string(testCase.FirstLine) + "\nNápověda: krt40-setip --help\n");
    }
}

TEST_F(SetIpCliTest, HostileArgumentsGiveTheirMessageShownSafely) {
    // Linux takes at most 128 KiB in one argument; the longest it passes on.
    const std::string longest(128 * 1024 - 1, '7');
    const struct {
        const char* Name;
        std::string Device;
        std::string New;
        int Exit;
        std::string Err;
    } cases[] = {
        {"LongNew", "10.1.2.250", longest, 2,
         "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: " + longest.substr(0, 40) +
             "…\nNápověda: krt40-setip --help\n"},
        {"LongDevice", longest, "10.1.2.100", 2, "Chybná IP adresa\n"},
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
    for (const auto& testCase : cases) {
        Err.str("");
        Sockets.LookedUp.clear();
        EXPECT_EQ(Run({"--yes", testCase.Device, testCase.New}), testCase.Exit) << testCase.Name;
        EXPECT_EQ(Err.str(), testCase.Err) << testCase.Name;
        if (testCase.Err == "Chybná IP adresa\n") {
            EXPECT_EQ(Sockets.LookedUp, std::vector<std::string>{testCase.Device})
                << "looked up whole";
        }
    }
    EXPECT_EQ(Sockets.Sends, 0);
}

TEST_F(SetIpCliTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(Out.str().rfind("Použití: krt40-setip [--yes] [-v] ZAŘÍZENÍ NOVÁ\n", 0), 0u);
    Out.str("");
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(Out.str(), std::string("krt40-setip ") + Version + "\n");
}

TEST_F(SetIpCliTest, DoubleDashEndsOptions) {
    EXPECT_EQ(Run({"-y", "--", "-1.2.3.4", "10.1.2.100"}), 2);
    EXPECT_EQ(Err.str(), "Chybná IP adresa\n");
}

TEST_F(SetIpCliTest, VerboseShowsRequestAndReplyAndTerminalShowsProgress) {
    Console.ErrIsTerminal = true;
    EXPECT_EQ(Run({"-y", "-v", "10.1.2.250", "10.1.2.100"}), 0);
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
