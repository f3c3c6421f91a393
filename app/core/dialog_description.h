// SPDX-License-Identifier: MIT
// The command's two dialogs as data, which each window builds in its toolkit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krt40 {

enum class TDialogIcon { None, Question };

enum class TDialogAnswer { Yes, No, Ok };

struct TDialogButton {
    TDialogAnswer Answer = TDialogAnswer::Ok;
    // An ampersand marks the underlined access letter.
    std::string_view Caption;
};

// One of the command's two standard dialogs, as both front-ends build it: modal, centred on the
// screen, in the system's message font.
struct TDialogDescription {
    std::string Caption;
    std::string Text;
    // Left of the text.
    TDialogIcon Icon = TDialogIcon::None;
    // Left to right.
    std::vector<TDialogButton> Buttons;
    // Chosen by Enter, and focused as the dialog opens.
    TDialogAnswer Default = TDialogAnswer::Ok;
    // Chosen by Esc, and by closing the dialog: the title bar, Alt+F4, the system menu.
    TDialogAnswer Escape = TDialogAnswer::Ok;
};

// The side of a dialog's icon at a screen density, as Windows' SM_CXICON grows with it: 32
// pixels at 96 PPI, 40 at 120, 48 at 144.
int DialogIconSize(int pixelsPerInch);

// Pixels left clear right of a dialog's text, beyond what its font measures: a renderer may
// draw a pixel wider than it measured, and the last character must not touch the edge.
inline constexpr int DialogTextClearance = 2;

// Caption "Confirm", the question icon, "&Yes" (default) and "&No" (Esc, and closing). Only Yes
// is consent.
TDialogDescription DescribeConfirmation(std::string question);

// Caption the application title, no icon, one "OK" that Enter, Esc and closing all choose.
TDialogDescription DescribeMessage(std::string applicationTitle, std::string message);

}  // namespace krt40
