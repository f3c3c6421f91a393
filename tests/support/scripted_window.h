// SPDX-License-Identifier: MIT
// A window and its user played by a script, for the command's tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/window_command.h"

namespace krt40::test {

// Plays the window and its user: gives the two texts, answers the question, says which control
// has the focus, and runs a hook at the question, at each wait and at each message. Every call
// but the wait is written to Log by its name ("Disable", "Enable", "NewAddressText",
// "DeviceAddressText", "Confirm", "ShowMessage", "FocusedControl", "RestoreFocus <role>"), in
// order; given the sockets fake's log, the order of both shows in one list. The waits are
// counted, as the sockets fake counts its polls.
class TScriptedWindow final : public TCommandWindow {
    // Before Log, which refers to it when no log is given.
    std::vector<std::string> OwnLog;

public:
    TScriptedWindow() : Log(OwnLog) {}
    explicit TScriptedWindow(std::vector<std::string>& log) : Log(log) {}
    TScriptedWindow(const TScriptedWindow&) = delete;
    TScriptedWindow& operator=(const TScriptedWindow&) = delete;

    std::string DeviceText = "10.1.2.250";
    std::string NewText = "10.1.2.100";
    bool Consent = true;
    std::optional<TControlRole> Focus = TControlRole::SetButton;
    std::function<void()> AtQuestion = [] {};
    std::function<void()> AtWait = [] {};
    std::function<void()> AtMessage = [] {};

    std::vector<std::string>& Log;
    std::vector<std::string> Questions;
    std::vector<std::string> Messages;
    int Waits = 0;
    // Whether the fields take edits now, and each change of it, apart from the main log.
    bool FieldsEditable = true;
    std::vector<bool> EditableChanges;

    void SetButtonEnabled(bool enabled) override;
    std::string NewAddressText() override;
    std::string DeviceAddressText() override;
    bool Confirm(const std::string& question) override;
    void ShowMessage(const std::string& message) override;
    void WaitBeforePoll() override;
    std::optional<TControlRole> FocusedControl() override;
    void RestoreFocus(TControlRole control) override;
    void SetFieldsEditable(bool editable) override;
};

}  // namespace krt40::test
