// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace krt40 {

// The command's two dialogs, from our own templates: the stock message box would translate its
// buttons into the system's language. Both are modal to the owner (disabled meanwhile) and
// centred on the screen, in the system's message font.

// Caption "Confirm", the question icon, "&Yes" (default, focused) and "&No" (Esc); closing it
// is a refusal. True only for Yes.
bool ConfirmDialog(HWND owner, const std::wstring& question);

// No icon, one "OK" that Enter, Esc and closing all dismiss.
void MessageDialog(HWND owner, const std::wstring& caption, const std::wstring& message);

}  // namespace krt40
