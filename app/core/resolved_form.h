// SPDX-License-Identifier: MIT
// The form with every default applied, as the windows' builders take it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"
#include "app/core/text_contrast.h"

namespace krt40 {

struct TResolvedFont {
    std::string_view Face;
    // Negative, as stored, at the screen's density.
    int Height = 0;
    bool Bold = false;
    friend bool operator==(const TResolvedFont&, const TResolvedFont&) = default;
};

// A control as it is to look, with every default of the description applied; a builder only
// turns these values into the toolkit's calls.
struct TResolvedControl {
    std::string_view Name;
    TControlRole Role = TControlRole::Banner;
    TControlKind Kind = TControlKind::Label;
    std::string_view Text;
    // At the screen's density; a control that sizes itself to its text keeps only its place.
    TBounds Bounds;
    bool AutoSize = false;
    TResolvedFont Font;
    // The form's own font, which the control shares.
    bool FormFont = true;
    // Text drawn on the form (labels, static texts): readable on its background whatever the
    // desktop's theme. None for the controls that follow the theme (fields, button, picture).
    std::optional<TColor> TextColor;
    // None: no background of its own; what lies beneath shows through.
    std::optional<TColor> Background;
    // Its place in the tab order, from 0; none: the keyboard never gives it the focus.
    std::optional<int> TabIndex;
    // Enter in the window presses it.
    bool Default = false;
};

struct TResolvedForm {
    std::string_view Name;
    std::string_view Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TColor Color;
    TResolvedFont Font;
    // Bottom to top, as in the description.
    std::vector<TResolvedControl> Controls;
    // Indices into Controls, in the tab order.
    std::vector<std::size_t> TabOrder;

    // Raises std::out_of_range when no control has the role.
    std::size_t IndexOf(TControlRole role) const;
    const TResolvedControl& Control(TControlRole role) const { return Controls[IndexOf(role)]; }
};

// The one reading of the description for every front-end: a control without a font of its own
// takes the form's font and its colour; an opaque control is filled with the form's colour
// unless it has its own; text on the form takes its font's colour, or the desktop's window text,
// and black or white where that would not read (ReadableOn); under a high-contrast scheme the
// form, its backgrounds and its texts take the scheme's colours. The tab order is that of
// TabOrder among the controls that are tab stops, and the others never take the focus from the
// keyboard.
TResolvedForm ResolveForm(const TFormDescription& form, const TFittedForm& fitted,
                          const TDesktopColors& desktop);

}  // namespace krt40
