// SPDX-License-Identifier: MIT
#include "app/core/window_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_sockets.h"

namespace krt40 {
namespace {

// A window whose user asks to close it at one point of the run: at the question, during the
// wait for the silent device, or at the message; it notes what the command did to it.
class TClosingUi final : public TCommandWindow {
public:
    std::function<void()> AtQuestion = [] {};
    std::function<void()> AtWait = [] {};
    std::function<void()> AtMessage = [] {};
    bool Consent = true;
    std::optional<TControlRole> Focus = TControlRole::SetButton;
    int Waits = 0;
    int Messages = 0;
    // "enabled", "disabled", "question", "message" and "focus <role>", in order.
    std::vector<std::string> Events;

    void SetButtonEnabled(bool enabled) override {
        Events.emplace_back(enabled ? "enabled" : "disabled");
    }
    std::string NewAddressText() override { return "10.1.2.100"; }
    std::string DeviceAddressText() override { return "10.1.2.250"; }
    bool Confirm(const std::string&) override {
        Events.emplace_back("question");
        AtQuestion();
        return Consent;
    }
    void ShowMessage(const std::string&) override {
        Events.emplace_back("message");
        ++Messages;
        AtMessage();
    }
    void WaitBeforePoll() override {
        ++Waits;
        AtWait();
    }
    std::optional<TControlRole> FocusedControl() override { return Focus; }
    void RestoreFocus(TControlRole control) override {
        Events.push_back("focus " + std::to_string(static_cast<int>(control)));
    }
};

// One run's parts: the silent device's sockets layer, the window's side and the window.
struct TRun {
    std::vector<std::string> Log;
    test::TFakeSockets Sockets{Log};
    TWindowCommand Command;
    TClosingUi Ui;
    // Each close asked for, with what the window's side answered.
    std::vector<bool> MayClose;
    std::function<void()> Close = [this] { MayClose.push_back(Command.RecordCloseRequest()); };

    bool Go() { return Command.Run(Ui, Sockets); }
};

// A close at the question is refused outright (NoCloseWhileADialogIsOpen); during the wait,
// once or twice, it is held back.
TEST(WindowCommand, CloseDuringTheRunIsHeldBackUntilItsEnd) {
    const struct {
        const char* Name;
        std::vector<int> ClosesAtWait;
    } cases[] = {{"no close", {}}, {"during the wait", {5}}, {"twice during the wait", {5, 30}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        TClosingUi& ui = run.Ui;
        ui.AtWait = [&] {
            if (std::ranges::count(c.ClosesAtWait, ui.Waits) != 0) {
                run.Close();
            }
        };
        const bool closeNow = run.Go();
        const bool closed = !c.ClosesAtWait.empty();
        EXPECT_EQ(closeNow, closed);
        EXPECT_EQ(run.Command.Closing(), closed);
        EXPECT_EQ(run.MayClose, std::vector<bool>(c.ClosesAtWait.size(), false));
        // The wait runs to its end: three sends of twenty polls each.
        EXPECT_EQ(ui.Waits, SendAttempts * PollsPerAttempt);
        EXPECT_EQ(run.Sockets.Sends, SendAttempts);
        // Once a close is recorded, the ending application would close the box at once.
        EXPECT_EQ(ui.Messages, closed ? 0 : 1);
    }
}

// What the user meets while a dialog is open: the dialog stays, and so does the window.
TEST(WindowCommand, NoCloseWhileADialogIsOpen) {
    const struct {
        const char* Name;
        bool AtQuestion;
        bool Consent;
        int Sends;
    } cases[] = {
        {"at the question, then Yes", true, true, SendAttempts},
        {"at the question, then No", true, false, 0},
        {"at the message", false, true, SendAttempts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        TClosingUi& ui = run.Ui;
        ui.Consent = c.Consent;
        (c.AtQuestion ? ui.AtQuestion : ui.AtMessage) = run.Close;
        EXPECT_FALSE(run.Go());
        EXPECT_FALSE(run.Command.Closing());
        EXPECT_EQ(run.MayClose, std::vector<bool>{false});
        EXPECT_EQ(run.Sockets.Sends, c.Sends);
        // The result of the dialog is shown as usual: the refusal, or the silent device.
        EXPECT_EQ(ui.Messages, 1);
        // The window is idle again and closes at once.
        EXPECT_TRUE(run.Command.RecordCloseRequest());
    }
}

TEST(WindowCommand, FocusGoesBackWhereTheRunBeganOnceTheButtonIsEnabled) {
    const auto focus = [](TControlRole role) {
        return "focus " + std::to_string(static_cast<int>(role));
    };
    const struct {
        const char* Name;
        std::optional<TControlRole> Focus;
        bool CloseDuringWait;
        std::vector<std::string> Events;
    } cases[] = {
        {"from the button",
         TControlRole::SetButton,
         false,
         {"disabled", "question", "message", "enabled", focus(TControlRole::SetButton)}},
        {"from a field",
         TControlRole::DeviceAddress,
         false,
         {"disabled", "question", "message", "enabled", focus(TControlRole::DeviceAddress)}},
        {"from outside the form",
         std::nullopt,
         false,
         {"disabled", "question", "message", "enabled"}},
        // The window closes: nothing to give the focus to.
        {"closed during the wait",
         TControlRole::NewAddress,
         true,
         {"disabled", "question", "enabled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        TClosingUi& ui = run.Ui;
        ui.Focus = c.Focus;
        if (c.CloseDuringWait) {
            ui.AtWait = run.Close;
        }
        run.Go();
        EXPECT_EQ(ui.Events, c.Events);
    }
}

TEST(WindowCommand, IdleWindowClosesAtOnce) {
    TWindowCommand command;
    EXPECT_TRUE(command.RecordCloseRequest());
    EXPECT_FALSE(command.Closing());
}

}  // namespace
}  // namespace krt40
