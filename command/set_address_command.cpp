// SPDX-License-Identifier: MIT
#include "command/set_address_command.h"

#include <exception>

#include "protocol/typed_address.h"

namespace krt40 {
namespace {

// Enables the button again on every way out of the run, after any message has been shown.
class TButtonDisabled {
public:
    explicit TButtonDisabled(TSetAddressUi& ui) : Ui(ui) { Ui.SetButtonEnabled(false); }
    ~TButtonDisabled() { Ui.SetButtonEnabled(true); }
    TButtonDisabled(const TButtonDisabled&) = delete;
    TButtonDisabled& operator=(const TButtonDisabled&) = delete;

private:
    TSetAddressUi& Ui;
};

}  // namespace

std::string ComposeQuestion(TIPv4Address newAddress) {
    return std::string(QuestionPrefix) + FormatIPAddress(newAddress) + std::string(QuestionSuffix);
}

std::optional<TFailureStep> RunSetAddressCommand(TSetAddressUi& ui, TSocketsLayer& sockets) {
    const TButtonDisabled disabled(ui);
    // No start-up is held yet, so only the dotted form converts here.
    const TIPv4Address newAddress = ParseIPAddress(ui.NewAddressText(), sockets);
    try {
        TDeviceLink link = OpenDeviceLink(ui.DeviceAddressText(), sockets);
        if (!ui.Confirm(ComposeQuestion(newAddress))) {
            throw EAbort(TFailureStep::Refused, std::string(MsgRefused));
        }
        SendRequest(link, BuildSetAddressRequest(newAddress), ui);
        CloseDeviceLink(link);
        return std::nullopt;
    } catch (const EAbort& failure) {
        // The link went out of scope above, so it is closed before the message shows.
        ui.ShowMessage(failure.what());
        return failure.Step();
    } catch (const std::exception& failure) {
        ui.ShowMessage(failure.what());
        return TFailureStep::Other;
    }
}

}  // namespace krt40
