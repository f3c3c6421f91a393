// SPDX-License-Identifier: MIT
#include "app/core/resolved_form.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace krt40 {

std::size_t TResolvedForm::IndexOf(TControlRole role) const {
    // Where two controls share a role, the first in the description's order is found.
    const auto found = std::ranges::find(Controls, role, &TResolvedControl::Role);
    if (found == Controls.end()) {
        throw std::out_of_range("no control in the role " + std::to_string(static_cast<int>(role)));
    }
    return static_cast<std::size_t>(found - Controls.begin());
}

TResolvedForm ResolveForm(const TFormDescription& form, const TFittedForm& fitted,
                          const TDesktopColors& desktop) {
    const std::optional<TColorScheme>& scheme = desktop.HighContrast;
    TResolvedForm resolved{
        .Name = form.Name,
        .Caption = form.Caption,
        .ClientWidth = fitted.ClientWidth,
        .ClientHeight = fitted.ClientHeight,
        .Color = scheme ? scheme->Window : form.Color,
        .Font = {form.Font.Face, fitted.FontHeight, form.Font.Bold},
        .Controls = {},
        .TabOrder = {},
    };
    for (std::size_t i = 0; i < form.Controls.size(); ++i) {
        const TControlDescription& control = form.Controls[i];
        // The fitted form must come from this same description, since the two are matched by
        // index; at() raises std::out_of_range when it has fewer controls.
        const TFittedControl& place = fitted.Controls.at(i);
        const TFontDescription& font = control.Font ? *control.Font : form.Font;
        TResolvedControl& out = resolved.Controls.emplace_back();
        out.Name = control.Name;
        out.Role = control.Role;
        out.Kind = control.Kind;
        out.Text = control.Text;
        out.Bounds = place.Bounds;
        out.AutoSize = control.AutoSize;
        out.Font = {font.Face, place.FontHeight, font.Bold};
        out.FormFont = !control.Font;
        if (control.Opaque) {
            // A scheme overrides even OwnColor; a control that is not opaque keeps no background.
            out.Background = scheme                ? scheme->Window
                             : control.ParentColor ? form.Color
                                                   : control.OwnColor;
        }
        if (IsFormText(control.Kind)) {
            const TColor ink =
                scheme ? scheme->WindowText : font.Color.value_or(desktop.WindowText);
            // Contrast is judged against the control's own background, or against the form's
            // colour where it has none.
            out.TextColor = ReadableOn(out.Background.value_or(resolved.Color), ink);
        }
        out.Default = control.Default;
        // Both are needed: the sort below dereferences TabOrder, so the index of a control without
        // one must not get in.
        if (control.TabStop && control.TabOrder) {
            resolved.TabOrder.push_back(i);
        }
    }
    // Stable, so controls with equal TabOrder keep the description's order.
    std::ranges::stable_sort(resolved.TabOrder, {},
                             [&form](std::size_t i) { return *form.Controls[i].TabOrder; });
    // Numbers the stops afresh without gaps: TabOrder values 0, 2 and 5 would become TabIndex 0, 1
    // and 2.
    for (std::size_t place = 0; place < resolved.TabOrder.size(); ++place) {
        resolved.Controls[resolved.TabOrder[place]].TabIndex = static_cast<int>(place);
    }
    return resolved;
}

}  // namespace krt40
