// SPDX-License-Identifier: MIT
// The Win32 window's dialogs: a question and a message.
#pragma once

#include <windows.h>

#include <string>

namespace krt40 {

// The command's two dialogs, from our own templates: the stock message box would translate its
// buttons into the system's language. Both are modal to the owner (disabled meanwhile) and
// centred on the screen, in the system's message font.

// The confirmation (app/core/dialog_description.h) with the question (UTF-8); true only for Yes.
bool ConfirmDialog(HWND owner, const std::string& question);

// The plain message box with the message (UTF-8), captioned with the application title.
void MessageDialog(HWND owner, const std::string& message);

}  // namespace krt40
