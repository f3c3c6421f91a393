// SPDX-License-Identifier: MIT
// The Qt widgets built from the resolved form.
#pragma once

#include <QWidget>
#include <stdexcept>
#include <string>

#include "app/core/controls_by_role.h"

namespace krt40 {

// The controls that BuildForm made, found by their role.
class TFormControls : public TControlsByRole<QWidget*> {
public:
    using TControlsByRole::TControlsByRole;

    // The control's widget as the class its kind is built with (QLabel, QPushButton,
    // QLineEdit); raises std::logic_error when it is of another class.
    template <typename TWidget>
    TWidget& Get(TControlRole role) const {
        auto* widget = qobject_cast<TWidget*>(TControlsByRole::Get(role));
        if (widget == nullptr) {
            throw std::logic_error("the control " +
                                   std::string(Resolved().Controls[Resolved().IndexOf(role)].Name) +
                                   " is no " + TWidget::staticMetaObject.className());
        }
        return *widget;
    }
};

// Gives the form its caption, colour, font and size, and creates its controls as children
// named after them, with their resolved places, fonts, colours and backgrounds, in tab order;
// those that size themselves to their text do so there. Pictures are set by the form.
TFormControls BuildForm(QWidget& form, const TResolvedForm& resolved);

}  // namespace krt40
