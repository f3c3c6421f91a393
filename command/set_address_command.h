// SPDX-License-Identifier: MIT
// The set-address command's steps, run by both windows and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sockets/sockets.h"
#include "protocol/device_exchange.h"
#include "protocol/eabort.h"

namespace krt40 {

inline constexpr std::string_view QuestionPrefix = "Opravdu provést změnu IP adresy na ";
inline constexpr std::string_view QuestionSuffix = " ?";
inline constexpr std::string_view MsgRefused = "IP adresa nebyla nastavena.";

// What the set-address command needs of whoever runs it: a window or a terminal.
class TSetAddressUi : public TExchangeEvents {
public:
    virtual void SetButtonEnabled(bool enabled) = 0;
    virtual std::string NewAddressText() = 0;
    virtual std::string DeviceAddressText() = 0;
    // True only when the user consents.
    virtual bool Confirm(const std::string& question) = 0;
    // Returns once the user has seen the message.
    virtual void ShowMessage(const std::string& message) = 0;
};

std::string ComposeQuestion(TIPv4Address newAddress);

// One whole run: disables the button, converts the new address before the sockets layer starts,
// opens the link, asks, sends and waits, closes the link, shows any failure, enables the button.
// Gives the failed step, or nothing once the device has acknowledged. Raises nothing.
std::optional<TFailureStep> RunSetAddressCommand(TSetAddressUi& ui,
                                                 TSocketsLayer& sockets = SystemSockets());

}  // namespace krt40
