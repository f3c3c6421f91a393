// SPDX-License-Identifier: MIT
// The command as a window runs it, with its rules for closing and for the focus.
#pragma once

#include <optional>

#include "command/control_role.h"
#include "command/set_address_command.h"

namespace krt40 {

// What the window's side of the command uses of a window beyond the command's own interface.
class TCommandWindow : public TSetAddressUi {
public:
    // The control that has the focus in the window; none when no control of the form has it.
    virtual std::optional<TControlRole> FocusedControl() = 0;
    // Gives the focus to the control as the keyboard would: a field with its whole text selected.
    virtual void RestoreFocus(TControlRole control) = 0;
    // Whether keys, pastes and the like change the address fields.
    virtual void SetFieldsEditable(bool editable) = 0;
};

// A window's side of the set-address command: a close asked for while the command waits is
// held back and carried out once the command has finished, and from then on no message box is
// shown, since the ending application would close it at once. While a dialog of the command is
// open, the window cannot be closed at all. While the command runs, neither address field
// takes an edit: a key typed during the wait would otherwise replace the device address that
// the focus, moved off the greyed button, has selected. After the run the focus goes back to
// the control that had it when the run began.
class TWindowCommand {
public:
    // Runs the command on the window's interface; true when the window is to close now.
    bool Run(TCommandWindow& ui, TSocketsLayer& sockets);
    // Records that the window is asked to close. True when it may close at once; during a run
    // the close is recorded and Run then says to close; while a dialog is open it is refused
    // and forgotten.
    bool RecordCloseRequest();
    // A close is recorded.
    bool Closing() const { return CloseRequested; }

private:
    class TGuardedUi;

    bool Running = false;
    bool DialogOpen = false;
    bool CloseRequested = false;
};

}  // namespace krt40
