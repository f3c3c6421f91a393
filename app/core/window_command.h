// SPDX-License-Identifier: MIT
#pragma once

#include "app/core/set_address_command.h"

namespace krt40 {

// A window's side of the set-address command: a close asked for while the command runs is
// held back and carried out once the command has finished.
class TWindowCommand {
public:
    // Runs the command on the window's interface; true when the window is to close now.
    bool Run(TSetAddressUi& ui, TSocketsLayer& sockets);
    // True when the window may close at once; otherwise the close is recorded.
    bool MayClose();
    // A close is recorded: the application is ending, so a message box would be closed at
    // once and is not shown.
    bool Closing() const { return CloseRequested; }

private:
    bool Running = false;
    bool CloseRequested = false;
};

}  // namespace krt40
