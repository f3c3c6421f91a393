// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator_arguments.h"

#include <gtest/gtest.h>

#include <sstream>

#include "krt40_version.h"
#include "protocol/typed_address.h"
#include "tools/emulator/emulator_cli.h"

namespace krt40 {
namespace {

// Checks how the emulator's command line becomes options, and what the program prints and returns
// when it stops before listening. The first tests call ReadEmulatorArguments and look at the one
// result it returns, which carries the error text, the options, the count and the help and version
// flags. The last test goes through RunEmulatorCli, with string streams in place of the terminal.
// Error messages are compared whole, so rewording one in the parser means changing it here too.
TEST(EmulatorArgumentsTest, ReadsEveryOption) {
    // Flags without a value stand among options that take one: if --other-port took the next word
    // as its value, --exit-after would be lost and the 4 left over.
    const TEmulatorArguments parsed =
        ReadEmulatorArguments({"--bind",     "127.0.0.5", "--port",       "9000",
                               "--ignore",   "2",         "--delay",      "150",
                               "--short",    "1",         "--wrong-tag",  "2",
                               "--oversize", "3",         "--other-port", "--exit-after",
                               "4",          "--silent",  "--no-ack",     "--answer-with-next"});
    // Stops the test on an error, since the values below mean something only after a clean read.
    ASSERT_EQ(parsed.Error, "");
    const TEmulatorOptions& options = parsed.Options;
    EXPECT_EQ(options.Listen, (TSocketAddress{ParseIPAddress("127.0.0.5"), 9000}));
    EXPECT_EQ(options.IgnoreFirst, 2);
    EXPECT_EQ(options.Delay.count(), 150);
    EXPECT_EQ(options.ShortBefore, 1);
    EXPECT_EQ(options.WrongTagBefore, 2);
    EXPECT_EQ(options.OversizeBefore, 3);
    EXPECT_TRUE(options.OtherPort);
    EXPECT_EQ(options.ExitAfter, 4);
    EXPECT_TRUE(options.Silent);
    EXPECT_TRUE(options.NoAck);
    EXPECT_TRUE(options.AnswerWithNext);
}

TEST(EmulatorArgumentsTest, DefaultsListenOnEveryAddressAtTheDevicePort) {
    const TEmulatorArguments parsed = ReadEmulatorArguments({});
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Options.Listen, (TSocketAddress{TIPv4Address(), DevicePort}));
}

TEST(EmulatorArgumentsTest, RefusesBadInputWithAMessage) {
    const struct {
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {{"--nope"}, "Neznámá volba: --nope"},
        {{"--port"}, "Volba --port potřebuje hodnotu."},
        {{"--port", "70000"}, "Port musí být 0 až 65535: 70000"},
        {{"--ignore", "-1"}, "Volba --ignore potřebuje nezáporné celé číslo: -1"},
        {{"--delay", "5x"}, "Volba --delay potřebuje nezáporné celé číslo: 5x"},
        {{"--bind", "localhost"}, "Adresa pro --bind musí být ve tvaru a.b.c.d: localhost"},
        {{"--count", "0"}, "Volba --count potřebuje 1 až 4096: 0"},
        {{"--count", "4097"}, "Volba --count potřebuje 1 až 4096: 4097"},
        {{"--count", "2"}, "Volba --count potřebuje --bind s adresou, od níž se vejde N adres."},
        {{"--bind", "255.255.255.254", "--count", "3"},
         "Volba --count potřebuje --bind s adresou, od níž se vejde N adres."},
        // What the user typed cannot steer the terminal, and stays one line.
        {{"--n\x1b]0;x\x07"}, "Neznámá volba: --n?]0;x?"},
        {{"--bind", "1.2.3\n\x9b"}, "Adresa pro --bind musí být ve tvaru a.b.c.d: 1.2.3??"},
        {{"--delay", "5\r"}, "Volba --delay potřebuje nezáporné celé číslo: 5?"},
        {{"--port", "7\x7f"}, "Volba --port potřebuje nezáporné celé číslo: 7?"},
        {{"--count", std::string(50, '9')},
         "Volba --count potřebuje nezáporné celé číslo: " + std::string(40, '9') + "…"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ReadEmulatorArguments(testCase.Args).Error, testCase.Error);
    }
    EXPECT_TRUE(ReadEmulatorArguments({"--port", "1", "--help"}).HelpRequested);
    EXPECT_TRUE(ReadEmulatorArguments({"--version"}).VersionRequested);
    // The range may end exactly at the last address: .254 and .255 make two, while three from the
    // same start are refused above.
    EXPECT_EQ(ReadEmulatorArguments({"--bind", "255.255.255.254", "--count", "2"}).Count, 2);
}

// Only the ways out before anything is bound: the rest runs in the programs' tests.
TEST(EmulatorCliTest, HelpVersionAndUsageErrorsEndBeforeAnythingListens) {
    // The second row shows that -h ends the matter before the unknown option after it counts: the
    // exit code is 0 and nothing goes to the error stream.
    const struct {
        std::vector<std::string> Args;
        int Exit;
        std::string OutStart;
        std::string Err;
    } cases[] = {
        {{"--help"}, 0, "Použití: krt40-emulator [volby]\n", ""},
        {{"--silent", "-h", "--nope"}, 0, "Použití: krt40-emulator [volby]\n", ""},
        {{"--version"}, 0, std::string("krt40-emulator ") + Version + "\n", ""},
        {{"--nope"}, 2, "", "Neznámá volba: --nope\nNápověda: krt40-emulator --help\n"},
    };
    for (const auto& testCase : cases) {
        std::ostringstream out;
        std::ostringstream err;
        // The first argument names the failing case, so no row may have an empty list.
        EXPECT_EQ(RunEmulatorCli(testCase.Args, out, err), testCase.Exit) << testCase.Args[0];
        // Compares only as many characters as OutStart has, so the help text may grow after its
        // first line; an empty OutStart matches any output.
        EXPECT_EQ(out.str().substr(0, testCase.OutStart.size()), testCase.OutStart);
        EXPECT_EQ(err.str(), testCase.Err);
    }
}

}  // namespace
}  // namespace krt40
