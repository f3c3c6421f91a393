// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "app/core/resolved_form.h"

class QWidget;

namespace krt40 {

// The controls that BuildForm made, found by their role.
class TFormControls {
public:
    TFormControls(const TResolvedForm& form, std::vector<QWidget*> widgets)
        : Form(&form), Widgets(std::move(widgets)) {}
    // The control's widget as the class its kind is built with (QLabel, QPushButton, QLineEdit).
    template <typename TWidget>
    TWidget& Get(TControlRole role) const {
        return static_cast<TWidget&>(*Widgets.at(Form->IndexOf(role)));
    }
    // The role of a widget of the form; none for any other.
    std::optional<TControlRole> RoleOf(const QWidget* widget) const;

private:
    const TResolvedForm* Form;
    std::vector<QWidget*> Widgets;
};

// Gives the form its caption, colour, font and size, and creates its controls as children
// named after them, with their resolved places, fonts, colours and backgrounds, in tab order;
// those that size themselves to their text do so there. Pictures are set by the form.
TFormControls BuildForm(QWidget& form, const TResolvedForm& resolved);

}  // namespace krt40
