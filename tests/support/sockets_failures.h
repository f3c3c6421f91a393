// SPDX-License-Identifier: MIT
// The ways the sockets layer fails a run, as a table that each layer's tests read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "protocol/eabort.h"
#include "tests/support/fake_sockets.h"

namespace krt40::test {

// One way the sockets layer fails a set-address run, and what each layer above makes of it;
// each layer's test asserts its own columns.
struct TSocketsFailure {
    const char* Name;
    // The call that fails; a send fails by reporting SendResult instead of the whole request.
    TSocketsCall FailingCall;
    std::optional<std::ptrdiff_t> SendResult;
    // What the user is shown, exactly.
    std::string Message;
    TFailureStep Step;
    // Opening the link, up to the failing call and the releases after it; empty for a send.
    std::vector<std::string> OpenCalls;
    int SingleDeviceExit;
    // The plan line's result in the reports; null where the plan stops before any line, as it
    // starts the sockets layer itself to check the plan.
    const char* PlanResult;
    int PlanExit;

    // Makes the fake fail this way, and in no other.
    void MakeFail(TFakeSockets& sockets) const;
    // Whether it fails a send, after the link was opened and the question asked.
    bool FailsASend() const { return SendResult.has_value(); }
};

const std::vector<TSocketsFailure>& SocketsFailures();

// For a table whose rows are failures of the sockets layer and others: the row's failure, where
// it has one, made in the fake.
void MakeFail(const TSocketsFailure* failure, TFakeSockets& sockets);

}  // namespace krt40::test
