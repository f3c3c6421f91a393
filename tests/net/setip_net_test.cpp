// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "protocol/device_exchange.h"
#include "protocol/typed_address.h"
#include "text/hex_dump.h"
#include "tools/emulator/emulator_thread.h"
#include "tools/setip/setip_cli.h"

namespace krt40 {
namespace {

// Runs the command-line tool inside the test process against emulated devices on loopback
// addresses, and compares its exit code and texts with exact strings. A test starts its emulator
// first, runs the tool to its end, and joins the emulator before reading its log or counts. Each
// test has addresses of its own, so no two share a device.
struct TCliRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// The input string takes the place of the keyboard or of a plan on standard input. Both output
// streams are local, so their text is copied into the result once the tool has returned.
TCliRun RunCli(const std::vector<std::string>& args, const std::string& input, bool terminal) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    TConsole console{in, out, err, false, terminal};
    TCliRun run;
    run.Exit = RunSetIpCli(args, console);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

TEST(SetIpAgainstEmulator, ConsentSendsAndSucceeds) {
    TEmulatorThread emulator("127.0.11.1");
    const TCliRun run = RunCli({"127.0.11.1", "10.1.2.100"}, "ano\n", false);
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, "Zařízení potvrdilo novou IP adresu 10.1.2.100.\n");
    EXPECT_EQ(run.Err, "Opravdu provést změnu IP adresy na 10.1.2.100 ? [ano/ne] \n");
    emulator.Join();
    EXPECT_NE(emulator.Log().find("přijato, nová IP adresa 10.1.2.100"), std::string::npos);
}

TEST(SetIpAgainstEmulator, RefusalSendsNothing) {
    TEmulatorThread emulator("127.0.11.2");
    const TCliRun run = RunCli({"127.0.11.2", "10.1.2.100"}, "ne\n", false);
    EXPECT_EQ(run.Exit, 3);
    emulator.Join();
    EXPECT_EQ(emulator.DatagramsSeen(), 0);
}

TEST(SetIpAgainstEmulator, SilenceShowsEachSendAndExitsOne) {
    TEmulatorOptions silent;
    silent.Silent = true;
    TEmulatorThread emulator("127.0.11.3", silent);
    // With --yes no answer is read, so the input can be empty. The last argument makes the console
    // a terminal, and the lines counting the sends are expected; the consent test passes false and
    // expects none.
    const TCliRun run = RunCli({"--yes", "127.0.11.3", "10.1.2.100"}, "", true);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "odesílám požadavek 1/3\nodesílám požadavek 2/3\nodesílám požadavek 3/3\n"
              "Zařízení se nehlásí.\n"
              "Požadavky odešly (3×) a mohly dojít: zařízení už může mít novou IP adresu "
              "10.1.2.100.\n");
    // No answer comes back, so the end of the run does not show that the emulator has read all
    // three datagrams. Waiting for them before Join keeps the count below from depending on
    // timing.
    emulator.WaitForRequests(3);
    emulator.Join();
    EXPECT_EQ(emulator.RequestsAccepted(), 3);
}

// Side by side, each exchange's lines come whole and in their order, each under its own line.
TEST(SetIpAgainstEmulator, VerbosePlanTagsEveryLineOfEachExchangeWithItsPlanLine) {
#ifdef _WIN32
    GTEST_SKIP() << "needs several listeners on 127.0.41.x:8738";
#endif
    std::vector<std::unique_ptr<TEmulatorThread>> emulators;
    std::string plan;
    std::map<std::string, std::vector<std::string>> expected;
    for (int number = 1; number <= 4; ++number) {
        const std::string device = "127.0.41." + std::to_string(number);
        const std::string newAddress = "10.41.0." + std::to_string(number);
        // Every other device misses the first request, so that its exchange has a second send.
        const int ignored = number % 2;
        emulators.push_back(
            std::make_unique<TEmulatorThread>(device, TEmulatorOptions{.IgnoreFirst = ignored}));
        plan += device + ' ' + newAddress + '\n';
        const std::string tag = "řádek " + std::to_string(number) + ": ";
        std::vector<std::string>& lines = expected[tag];
        lines.push_back(tag + "požadavek (1049 B):");
        // The expected dump comes from the program's own request builder and dump, so this test
        // checks how lines are tagged and ordered, not the bytes of the request.
        std::istringstream dump(HexDump(BuildSetAddressRequest(ParseIPAddress(newAddress))));
        for (std::string line; std::getline(dump, line);) {
            lines.push_back(tag + line);
        }
        // Devices 1 and 3 ignore one request, so their exchanges list sends 1/3 and 2/3; devices 2
        // and 4 list 1/3 alone.
        for (int attempt = 1; attempt <= ignored + 1; ++attempt) {
            lines.push_back(tag + "odesílám požadavek " + std::to_string(attempt) + "/3");
        }
        lines.push_back(tag + "přijato (4 B):");
        lines.push_back(tag + "  0000: 00 00 07 00");
    }
    const TCliRun run = RunCli({"--yes", "-v", "--jobs", "4", "--plan", "-"}, plan, false);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    std::map<std::string, std::vector<std::string>> seen;
    std::istringstream err(run.Err);
    for (std::string line; std::getline(err, line);) {
        // The key is the text through the first ": ", such as "řádek 2: ". In a line without one,
        // npos + 2 wraps round to 1, so the key is its first character, which matches no tag and
        // fails the comparison.
        seen[line.substr(0, line.find(": ") + 2)].push_back(line);
    }
    // Comparing whole maps catches missing, extra and reordered lines within an exchange, while
    // leaving the exchanges free to interleave.
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace krt40
