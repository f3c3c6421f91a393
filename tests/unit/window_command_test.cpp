// SPDX-License-Identifier: MIT
#include "command/window_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_sockets.h"
#include "tests/support/scripted_window.h"

namespace krt40 {
namespace {

using test::TScriptedWindow;

// One run's parts: the silent device's sockets layer, the window's side and the window.
struct TRun {
    std::vector<std::string> Log;
    test::TFakeSockets Sockets{Log};
    TWindowCommand Command;
    TScriptedWindow Ui;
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
        TScriptedWindow& ui = run.Ui;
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
        EXPECT_EQ(ui.Messages.size(), closed ? 0u : 1u);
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
        TScriptedWindow& ui = run.Ui;
        ui.Consent = c.Consent;
        (c.AtQuestion ? ui.AtQuestion : ui.AtMessage) = run.Close;
        EXPECT_FALSE(run.Go());
        EXPECT_FALSE(run.Command.Closing());
        EXPECT_EQ(run.MayClose, std::vector<bool>{false});
        EXPECT_EQ(run.Sockets.Sends, c.Sends);
        // The result of the dialog is shown as usual: the refusal, or the silent device.
        EXPECT_EQ(ui.Messages.size(), 1u);
        // The window is idle again and closes at once.
        EXPECT_TRUE(run.Command.RecordCloseRequest());
    }
}

TEST(WindowCommand, FocusGoesBackWhereTheRunBeganOnceTheButtonIsEnabled) {
    const struct {
        const char* Name;
        std::optional<TControlRole> Focus;
        bool CloseDuringWait;
        std::vector<std::string> Log;
    } cases[] = {
        {"from the button",
         TControlRole::SetButton,
         false,
         {"FocusedControl", "Disable", "NewAddressText", "DeviceAddressText", "Confirm",
          "ShowMessage", "Enable", "RestoreFocus SetButton"}},
        {"from a field",
         TControlRole::DeviceAddress,
         false,
         {"FocusedControl", "Disable", "NewAddressText", "DeviceAddressText", "Confirm",
          "ShowMessage", "Enable", "RestoreFocus DeviceAddress"}},
        {"from outside the form",
         std::nullopt,
         false,
         {"FocusedControl", "Disable", "NewAddressText", "DeviceAddressText", "Confirm",
          "ShowMessage", "Enable"}},
        // The window closes: nothing to give the focus to.
        {"closed during the wait",
         TControlRole::NewAddress,
         true,
         {"FocusedControl", "Disable", "NewAddressText", "DeviceAddressText", "Confirm", "Enable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        TScriptedWindow& ui = run.Ui;
        ui.Focus = c.Focus;
        if (c.CloseDuringWait) {
            ui.AtWait = run.Close;
        }
        run.Go();
        EXPECT_EQ(ui.Log, c.Log);
    }
}

// Neither field takes an edit from the run's first step to its last, whatever its end: at the
// question, at every wait and at the message they are read-only, and editable again after.
TEST(WindowCommand, FieldsTakeNoEditWhileTheCommandRuns) {
    const struct {
        const char* Name;
        std::string DeviceText;
        bool Consent;
        bool CloseDuringWait;
    } cases[] = {
        {"silent device", "10.1.2.250", true, false},
        {"refused", "10.1.2.250", false, false},
        {"bad device address", "0.0.0.0", true, false},
        {"closed during the wait", "10.1.2.250", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        TScriptedWindow& ui = run.Ui;
        ui.DeviceText = c.DeviceText;
        ui.Consent = c.Consent;
        std::vector<bool> seen;
        const auto note = [&] { seen.push_back(ui.FieldsEditable); };
        ui.AtQuestion = note;
        ui.AtMessage = note;
        ui.AtWait = [&] {
            note();
            if (c.CloseDuringWait) {
                run.Close();
            }
        };
        run.Go();
        EXPECT_FALSE(seen.empty());
        EXPECT_EQ(std::ranges::count(seen, true), 0);
        EXPECT_EQ(ui.EditableChanges, (std::vector<bool>{false, true}));
    }
}

TEST(WindowCommand, IdleWindowClosesAtOnce) {
    TWindowCommand command;
    EXPECT_TRUE(command.RecordCloseRequest());
    EXPECT_FALSE(command.Closing());
}

}  // namespace
}  // namespace krt40
