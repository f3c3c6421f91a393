// SPDX-License-Identifier: MIT
// The failure that ends a set-address run, with the step it failed at.
#pragma once

#include <stdexcept>
#include <string>

namespace krt40 {

// Which step of a set-address run failed, for callers that act on it (the command line's exit
// codes); the message alone is what the user sees.
enum class TFailureStep {
    SocketsStartup,
    SocketCreate,
    Broadcast,
    Bind,
    DeviceAddress,
    Refused,
    Send,
    NoReply,
    Other,
};

// A failure that ends the run; what() is the exact text to show, in UTF-8.
class EAbort : public std::runtime_error {
public:
    EAbort(TFailureStep step, const std::string& message)
        : std::runtime_error(message), FailedStep(step) {}

    TFailureStep Step() const noexcept { return FailedStep; }

private:
    TFailureStep FailedStep;
};

}  // namespace krt40
