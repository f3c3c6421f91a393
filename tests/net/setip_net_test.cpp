// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sstream>

#include "tools/emulator/emulator_thread.h"
#include "tools/setip/setip_cli.h"

namespace krt40 {
namespace {

struct TCliRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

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
    const TCliRun run = RunCli({"--yes", "127.0.11.3", "10.1.2.100"}, "", true);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "odesílám požadavek 1/3\nodesílám požadavek 2/3\nodesílám požadavek 3/3\n"
              "Zařízení se nehlásí.\n"
              "Požadavky odešly (3×) a mohly dojít: zařízení už může mít novou IP adresu "
              "10.1.2.100.\n");
    emulator.Join();
    EXPECT_EQ(emulator.RequestsAccepted(), 3);
}

}  // namespace
}  // namespace krt40
