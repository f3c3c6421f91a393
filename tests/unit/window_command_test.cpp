// SPDX-License-Identifier: MIT
#include "app/core/window_command.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fake_sockets.h"

namespace krt40 {
namespace {

// A window whose user asks to close it at one point of the run: at the question or during the
// wait for the silent device.
class TClosingUi final : public TSetAddressUi {
public:
    std::function<void()> AtQuestion = [] {};
    std::function<void()> AtWait = [] {};
    int Waits = 0;
    int Messages = 0;

    void SetButtonEnabled(bool) override {}
    std::string NewAddressText() override { return "10.1.2.100"; }
    std::string DeviceAddressText() override { return "10.1.2.250"; }
    bool Confirm(const std::string&) override {
        AtQuestion();
        return true;
    }
    void ShowMessage(const std::string&) override { ++Messages; }
    void WaitBeforePoll() override {
        ++Waits;
        AtWait();
    }
};

TEST(WindowCommand, CloseDuringTheRunIsHeldBackUntilItsEnd) {
    const struct {
        const char* Name;
        bool AtQuestion;
        bool AtWait;
    } cases[] = {{"no close", false, false},
                 {"at the question", true, false},
                 {"during the wait", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> log;
        test::TFakeSockets sockets(log);
        TWindowCommand command;
        TClosingUi ui;
        std::vector<bool> mayClose;
        const auto close = [&] { mayClose.push_back(command.MayClose()); };
        if (c.AtQuestion) {
            ui.AtQuestion = close;
        }
        if (c.AtWait) {
            ui.AtWait = [&] {
                if (ui.Waits == 5) {
                    close();
                }
            };
        }
        const bool closeNow = command.Run(ui, sockets);
        const bool closed = c.AtQuestion || c.AtWait;
        EXPECT_EQ(closeNow, closed);
        EXPECT_EQ(command.Closing(), closed);
        EXPECT_EQ(mayClose, std::vector<bool>(closed ? 1 : 0, false));
        // The wait runs to its end: three sends of twenty polls each.
        EXPECT_EQ(ui.Waits, SendAttempts * PollsPerAttempt);
        EXPECT_EQ(sockets.Sends, SendAttempts);
        EXPECT_EQ(ui.Messages, 1);
    }
}

TEST(WindowCommand, IdleWindowClosesAtOnce) {
    TWindowCommand command;
    EXPECT_TRUE(command.MayClose());
    EXPECT_FALSE(command.Closing());
}

}  // namespace
}  // namespace krt40
