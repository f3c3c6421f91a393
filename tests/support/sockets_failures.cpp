// SPDX-License-Identifier: MIT
#include "tests/support/sockets_failures.h"

namespace krt40::test {

// Turns a row of the failure table into settings of the fake, and holds that table. A row with a
// SendResult fails through the value the send reports; a row without one fails through its
// FailingCall, so just one of the two is in force afterwards. Clearing Failing and assigning
// SendResult even when it is empty wipes what an earlier row left behind.
void TSocketsFailure::MakeFail(TFakeSockets& sockets) const {
    sockets.Failing.clear();
    sockets.SendResult = SendResult;
    if (!SendResult) {
        sockets.Failing.insert(FailingCall);
    }
}

// A null failure leaves the fake untouched, along with any failure set in it earlier.
void MakeFail(const TSocketsFailure* failure, TFakeSockets& sockets) {
    if (failure != nullptr) {
        failure->MakeFail(sockets);
    }
}

const std::vector<TSocketsFailure>& SocketsFailures() {
    // Built once, at the first call, and kept until the program ends, so a test's row may hold a
    // pointer to an element.
    static const std::vector<TSocketsFailure> failures = {
        {"Startup",
         TSocketsCall::Startup,
         {},
         "Winsock nelze inicializovat.",
         TFailureStep::SocketsStartup,
         {"Startup"},
         4,
         nullptr,
         4},
        {"Socket",
         TSocketsCall::CreateUdpSocket,
         {},
         "Nelze pridelit socket.",
         TFailureStep::SocketCreate,
         {"Startup", "CreateUdpSocket", "Cleanup"},
         4,
         "sockets-failed",
         4},
        {"Broadcast",
         TSocketsCall::EnableBroadcast,
         {},
         "setsockopt",
         TFailureStep::Broadcast,
         {"Startup", "CreateUdpSocket", "EnableBroadcast", "CloseSocket", "Cleanup"},
         4,
         "sockets-failed",
         4},
        {"Bind",
         TSocketsCall::Bind,
         {},
         "bind",
         TFailureStep::Bind,
         {"Startup", "CreateUdpSocket", "EnableBroadcast", "Bind 0:0", "CloseSocket", "Cleanup"},
         4,
         "sockets-failed",
         4},
        {"SendError",
         TSocketsCall::SendTo,
         -1,
         "send vrací -1",
         TFailureStep::Send,
         {},
         1,
         "send-failed",
         1},
        {"ShortSend",
         TSocketsCall::SendTo,
         1048,
         "send vrací 1048",
         TFailureStep::Send,
         {},
         1,
         "send-failed",
         1},
        {"NothingSent",
         TSocketsCall::SendTo,
         0,
         "send vrací 0",
         TFailureStep::Send,
         {},
         1,
         "send-failed",
         1},
    };
    return failures;
}

}  // namespace krt40::test
