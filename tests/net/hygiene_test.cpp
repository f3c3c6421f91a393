// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "command/set_address_command.h"
#include "tests/support/fake_sockets.h"
#include "tests/support/scripted_window.h"
#include "tools/emulator/emulator_thread.h"

namespace krt40 {
namespace {

using test::TFakeSockets;
using test::TScriptedWindow;
using test::TSocketsCall;

// Each entry pairs a descriptor's number with what it points to, such as "5 -> socket:[81234]", so
// a descriptor closed and replaced under the same number still shows as a difference. The
// listing's own directory descriptor is in every snapshot too.
std::set<std::string> OpenDescriptors() {
    std::set<std::string> descriptors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // With an error code, a link that can't be read gives an empty target instead of an
        // exception.
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        descriptors.insert(entry.path().filename().string() + " -> " + target.string());
    }
    return descriptors;
}

// One way through the command and the end expected of it. Failing, SendResult and Replies set up
// only the fake sockets, so they have no effect in a row with RealSockets. An empty Outcome means
// success.
struct TPath {
    const char* Name;
    bool RealSockets;
    std::optional<TSocketsCall> Failing;
    std::string Device;
    bool Consent;
    std::optional<std::ptrdiff_t> SendResult;
    bool Replies;
    std::optional<TFailureStep> Outcome;
};

TEST(ResourceHygiene, ThousandRunsOfEveryPathLeaveNoDescriptorOrStartupBehind) {
    // Two baselines are nested: this one without emulators, and a second once both are up, so the
    // runs' descriptors are told apart from the emulators' own.
    const std::set<std::string> beforeEmulators = OpenDescriptors();
    auto answering = std::make_unique<TEmulatorThread>("127.0.15.1");
    TEmulatorOptions silent;
    silent.Silent = true;
    auto silentDevice = std::make_unique<TEmulatorThread>("127.0.15.2", silent);
    const int startupsOfEmulators = SystemSockets().StartupsHeld();
    const std::set<std::string> before = OpenDescriptors();

    const TPath paths[] = {
        {"FakeSuccess", false, {}, "10.1.2.250", true, {}, true, std::nullopt},
        {"FakeRefusal", false, {}, "10.1.2.250", false, {}, true, TFailureStep::Refused},
        {"FakeStartup",
         false,
         TSocketsCall::Startup,
         "10.1.2.250",
         true,
         {},
         true,
         TFailureStep::SocketsStartup},
        {"FakeSocket",
         false,
         TSocketsCall::CreateUdpSocket,
         "10.1.2.250",
         true,
         {},
         true,
         TFailureStep::SocketCreate},
        {"FakeBroadcast",
         false,
         TSocketsCall::EnableBroadcast,
         "10.1.2.250",
         true,
         {},
         true,
         TFailureStep::Broadcast},
        {"FakeBind", false, TSocketsCall::Bind, "10.1.2.250", true, {}, true, TFailureStep::Bind},
        {"FakeDevice", false, {}, "0.0.0.0", true, {}, true, TFailureStep::DeviceAddress},
        {"FakeSend", false, {}, "10.1.2.250", true, -1, true, TFailureStep::Send},
        {"FakeSilence", false, {}, "10.1.2.250", true, {}, false, TFailureStep::NoReply},
        {"RealSuccess", true, {}, "127.0.15.1", true, {}, true, std::nullopt},
        {"RealRefusal", true, {}, "127.0.15.1", false, {}, true, TFailureStep::Refused},
        {"RealDevice", true, {}, "0.0.0.0", true, {}, true, TFailureStep::DeviceAddress},
        {"RealSilence", true, {}, "127.0.15.2", true, {}, true, TFailureStep::NoReply},
    };
    for (int run = 0; run < 1000; ++run) {
        // The 13 rows take turns: run 13 is FakeSuccess again, and 1000 runs give each row at
        // least 76.
        const TPath& path = paths[static_cast<std::size_t>(run) % std::size(paths)];
        std::vector<std::string> log;
        TFakeSockets fake(log);
        if (path.Failing) {
            fake.Failing.insert(*path.Failing);
        }
        fake.SendResult = path.SendResult;
        if (path.Replies) {
            fake.ReplyToEachSend = std::vector<std::uint8_t>{0, 0, 7, 0};
        }
        // A user who answers as told, with a 1 ms wait so that a thousand runs stay quick.
        TScriptedWindow ui;
        ui.DeviceText = path.Device;
        ui.Consent = path.Consent;
        ui.AtWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        // Bound as a reference to the base, so the fake itself counts what the command opens and
        // closes.
        TSocketsLayer& sockets = path.RealSockets ? SystemSockets() : fake;
        const std::optional<TFailureStep> outcome = RunSetAddressCommand(ui, sockets);
        // A real reply can come late for a 1 ms wait; every other outcome is exact.
        if (!(path.RealSockets && !path.Outcome && outcome == TFailureStep::NoReply)) {
            ASSERT_EQ(outcome, path.Outcome) << path.Name << " run " << run;
        }
        // The fake is new in each run, so both counts must be back at zero whichever step failed.
        ASSERT_EQ(fake.Startups, 0) << path.Name;
        ASSERT_EQ(fake.OpenSockets, 0) << path.Name;
        // The emulators hold start-ups of their own throughout, so the count is compared with
        // theirs, not with zero.
        ASSERT_EQ(SystemSockets().StartupsHeld(), startupsOfEmulators) << path.Name;
    }
    // Must come before the emulators are taken down, as the snapshot was made with both running.
    EXPECT_EQ(OpenDescriptors(), before);
    answering->Join();
    // RealSuccess may end in NoReply, so this shows that real requests did reach the device.
    EXPECT_GT(answering->RequestsAccepted(), 0);
    answering.reset();
    silentDevice.reset();
    // With both emulators destroyed, nothing may hold a start-up any more.
    EXPECT_EQ(SystemSockets().StartupsHeld(), 0);
    EXPECT_EQ(OpenDescriptors(), beforeEmulators);
}

}  // namespace
}  // namespace krt40
