// SPDX-License-Identifier: MIT
#include "app/core/dialog_description.h"

#include <utility>

#include "app/core/form_fitting.h"

namespace krt40 {

int DialogIconSize(int pixelsPerInch) {
    // Rounds to the nearest pixel: 110 PPI gives 36.67 and so 37, where integer division would
    // give 36.
    return MulDiv(32, pixelsPerInch, 96);
}

TDialogDescription DescribeConfirmation(std::string question) {
    // Button captions are string views, so they must point at text that outlives the description,
    // as these literals do; the question itself is owned by it.
    return {
        .Caption = "Confirm",
        .Text = std::move(question),
        .Icon = TDialogIcon::Question,
        .Buttons = {{TDialogAnswer::Yes, "&Yes"}, {TDialogAnswer::No, "&No"}},
        .Default = TDialogAnswer::Yes,
        .Escape = TDialogAnswer::No,
    };
}

TDialogDescription DescribeMessage(std::string applicationTitle, std::string message) {
    return {
        .Caption = std::move(applicationTitle),
        .Text = std::move(message),
        .Icon = TDialogIcon::None,
        .Buttons = {{TDialogAnswer::Ok, "OK"}},
        .Default = TDialogAnswer::Ok,
        .Escape = TDialogAnswer::Ok,
    };
}

}  // namespace krt40
