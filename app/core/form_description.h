// SPDX-License-Identifier: MIT
// The main form as data, its values stored once for both windows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "command/control_role.h"

namespace krt40 {

struct TColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};

// Pixels at the form's design density, relative to the client area's top-left corner.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

struct TFontDescription {
    std::string_view Face;
    // Negative, as stored: the character height in pixels without the internal leading.
    int Height = 0;
    bool Bold = false;
    // None: the system's window text colour.
    std::optional<TColor> Color;
};

enum class TControlKind { Image, Label, Button, Edit, StaticText };

// The kinds that show a text of the form's own, on the form's colour.
constexpr bool IsFormText(TControlKind kind) {
    return kind == TControlKind::Label || kind == TControlKind::StaticText;
}

struct TControlDescription {
    std::string_view Name;
    TControlRole Role = TControlRole::Banner;
    TControlKind Kind = TControlKind::Label;
    TBounds Bounds;
    std::string_view Text;
    // None: the form's font.
    std::optional<TFontDescription> Font;
    // None: the control takes no part in the tab order.
    std::optional<int> TabOrder;
    bool TabStop = false;
    // Enter in the window presses it.
    bool Default = false;
    // Sizes itself to its text; its place stays.
    bool AutoSize = false;
    // Always covers the client area exactly.
    bool AlignClient = false;
    // Fills its rectangle with its background before drawing the text.
    bool Opaque = false;
    // The background is the form's colour; otherwise OwnColor.
    bool ParentColor = true;
    TColor OwnColor;
};

// Every fixed value of a window; the toolkits only turn it into widgets.
struct TFormDescription {
    std::string_view Name;
    std::string_view Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TColor Color;
    TFontDescription Font;
    // The design density and the height of "0" in the form's font there.
    int PixelsPerInch = 0;
    int TextHeight = 0;
    // Bottom to top: later controls lie above earlier ones.
    std::span<const TControlDescription> Controls;
};

// The one window: the banner, the model name, the two address fields and the Set button.
const TFormDescription& MainFormDescription();

}  // namespace krt40
