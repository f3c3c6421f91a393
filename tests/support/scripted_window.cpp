// SPDX-License-Identifier: MIT
#include "tests/support/scripted_window.h"

namespace krt40::test {
namespace {

// The role's name as the log writes it.
std::string RoleName(TControlRole role) {
    // The switch has no default, so a compiler that warns of unhandled enumerators points at a
    // role missing here.
    switch (role) {
        case TControlRole::Banner:
            return "Banner";
        case TControlRole::DeviceAddressLabel:
            return "DeviceAddressLabel";
        case TControlRole::NewAddressLabel:
            return "NewAddressLabel";
        case TControlRole::SetButton:
            return "SetButton";
        case TControlRole::DeviceAddress:
            return "DeviceAddress";
        case TControlRole::NewAddress:
            return "NewAddress";
        case TControlRole::ModelName:
            return "ModelName";
        case TControlRole::Subtitle:
            return "Subtitle";
    }
    // Reached only by a value that matches no case; the log then shows "RestoreFocus ?".
    return "?";
}

}  // namespace

void TScriptedWindow::SetButtonEnabled(bool enabled) {
    Log.emplace_back(enabled ? "Enable" : "Disable");
}

std::string TScriptedWindow::NewAddressText() {
    Log.emplace_back("NewAddressText");
    return NewText;
}

std::string TScriptedWindow::DeviceAddressText() {
    Log.emplace_back("DeviceAddressText");
    return DeviceText;
}

// The question is stored before AtQuestion runs, so the hook can read it, and Consent is read
// after the hook, so the hook can still change the answer.
bool TScriptedWindow::Confirm(const std::string& question) {
    Log.emplace_back("Confirm");
    Questions.push_back(question);
    AtQuestion();
    return Consent;
}

// The message is stored before AtMessage runs, so the hook finds it at the end of Messages.
void TScriptedWindow::ShowMessage(const std::string& message) {
    Log.emplace_back("ShowMessage");
    Messages.push_back(message);
    AtMessage();
}

// Counted before the hook, which therefore sees Waits as 1 at the first wait.
void TScriptedWindow::WaitBeforePoll() {
    ++Waits;
    AtWait();
}

std::optional<TControlRole> TScriptedWindow::FocusedControl() {
    Log.emplace_back("FocusedControl");
    return Focus;
}

void TScriptedWindow::RestoreFocus(TControlRole control) {
    Log.push_back("RestoreFocus " + RoleName(control));
}

// Appends even when the value is the same as before, so a repeated call shows in EditableChanges.
void TScriptedWindow::SetFieldsEditable(bool editable) {
    FieldsEditable = editable;
    EditableChanges.push_back(editable);
}

}  // namespace krt40::test
