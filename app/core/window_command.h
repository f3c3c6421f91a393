// SPDX-License-Identifier: MIT
#pragma once

#include "app/core/set_address_command.h"

namespace krt40 {

// A window's side of the set-address command: a close asked for while the command runs is
// held back and carried out once the command has finished, and from then on no message box is
// shown, since the ending application would close it at once.
class TWindowCommand {
public:
    // Runs the command on the window's interface; true when the window is to close now.
    bool Run(TSetAddressUi& ui, TSocketsLayer& sockets);
    // Records that the window is asked to close. True when it may close at once; during a run
    // the close is recorded and Run then says to close.
    bool RecordCloseRequest();
    // A close is recorded.
    bool Closing() const { return CloseRequested; }

private:
    class TGuardedUi;

    bool Running = false;
    bool CloseRequested = false;
};

}  // namespace krt40
