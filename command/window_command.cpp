// SPDX-License-Identifier: MIT
#include "command/window_command.h"

#include <utility>

namespace krt40 {
namespace {

// Sets a flag for a scope.
class TFlagSet {
public:
    explicit TFlagSet(bool& flag) : Flag(flag), Before(std::exchange(flag, true)) {}
    ~TFlagSet() { Flag = Before; }
    TFlagSet(const TFlagSet&) = delete;
    TFlagSet& operator=(const TFlagSet&) = delete;

private:
    bool& Flag;
    bool Before;
};

// The address fields read-only for a scope.
class TFieldsLocked {
public:
    explicit TFieldsLocked(TCommandWindow& window) : Window(window) {
        Window.SetFieldsEditable(false);
    }
    ~TFieldsLocked() { Window.SetFieldsEditable(true); }
    TFieldsLocked(const TFieldsLocked&) = delete;
    TFieldsLocked& operator=(const TFieldsLocked&) = delete;

private:
    TCommandWindow& Window;
};

}  // namespace

// The window's interface as the command sees it: everything passes through, but a message
// that comes once a close is recorded is not shown, and the command knows while a dialog is
// open.
class TWindowCommand::TGuardedUi final : public TSetAddressUi {
public:
    TGuardedUi(TSetAddressUi& window, TWindowCommand& command) : Window(window), Command(command) {}

    void SetButtonEnabled(bool enabled) override { Window.SetButtonEnabled(enabled); }
    std::string NewAddressText() override { return Window.NewAddressText(); }
    std::string DeviceAddressText() override { return Window.DeviceAddressText(); }
    bool Confirm(const std::string& question) override {
        const TFlagSet open(Command.DialogOpen);
        return Window.Confirm(question);
    }
    void ShowMessage(const std::string& message) override {
        if (!Command.Closing()) {
            const TFlagSet open(Command.DialogOpen);
            Window.ShowMessage(message);
        }
    }
    void WaitBeforePoll() override { Window.WaitBeforePoll(); }
    void BeforeSend(int attempt, std::span<const std::uint8_t> request) override {
        Window.BeforeSend(attempt, request);
    }
    void DatagramReceived(std::span<const std::uint8_t> datagram) override {
        Window.DatagramReceived(datagram);
    }

private:
    TSetAddressUi& Window;
    TWindowCommand& Command;
};

bool TWindowCommand::Run(TCommandWindow& ui, TSocketsLayer& sockets) {
    const std::optional<TControlRole> focus = ui.FocusedControl();
    TGuardedUi guarded(ui, *this);
    {
        const TFieldsLocked locked(ui);
        const TFlagSet running(Running);
        RunSetAddressCommand(guarded, sockets);
    }
    if (focus && !CloseRequested) {
        ui.RestoreFocus(*focus);
    }
    return CloseRequested;
}

bool TWindowCommand::RecordCloseRequest() {
    if (DialogOpen) {
        return false;
    }
    if (Running) {
        CloseRequested = true;
    }
    return !Running;
}

}  // namespace krt40
