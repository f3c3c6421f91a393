// SPDX-License-Identifier: MIT
#include "app/core/window_command.h"

namespace krt40 {

// The window's interface as the command sees it: everything passes through, but a message
// that comes once a close is recorded is not shown.
class TWindowCommand::TGuardedUi final : public TSetAddressUi {
public:
    TGuardedUi(TSetAddressUi& window, const TWindowCommand& command)
        : Window(window), Command(command) {}

    void SetButtonEnabled(bool enabled) override { Window.SetButtonEnabled(enabled); }
    std::string NewAddressText() override { return Window.NewAddressText(); }
    std::string DeviceAddressText() override { return Window.DeviceAddressText(); }
    bool Confirm(const std::string& question) override { return Window.Confirm(question); }
    void ShowMessage(const std::string& message) override {
        // Asked at each message rather than once at the start, since the close may be recorded in
        // the middle of a run. Confirm has no such guard and still reaches the window.
        if (!Command.Closing()) {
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
    const TWindowCommand& Command;
};

bool TWindowCommand::Run(TSetAddressUi& ui, TSocketsLayer& sockets) {
    TGuardedUi guarded(ui, *this);
    // Set before the command starts, since RecordCloseRequest decides by this flag when it is
    // called during the run.
    Running = true;
    RunSetAddressCommand(guarded, sockets);
    Running = false;
    // Nothing clears CloseRequested, so once a close is recorded each later run also returns true
    // and shows no message.
    return CloseRequested;
}

bool TWindowCommand::RecordCloseRequest() {
    // Outside a run nothing is recorded; the caller closes the window itself.
    if (Running) {
        CloseRequested = true;
    }
    return !Running;
}

}  // namespace krt40
