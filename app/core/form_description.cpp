// SPDX-License-Identifier: MIT
#include "app/core/form_description.h"

#include <array>

// The table below names only what differs from the defaults; GCC 12 warns about every member
// left to its default initializer all the same.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace krt40 {
namespace {

// Shared by the form and the two static texts, which repeat it because a control's own font
// replaces the form's entirely, face included.
constexpr std::string_view WindowFace = "MS Sans Serif";
// Stands both for the form's colour and for the OwnColor of StaticText2, which does not follow the
// form's; a different value for one alone would show that text on a patch of another colour.
constexpr TColor WindowColor{226, 236, 240};
// Its contrast with WindowColor is about 8.5 to 1, above the 4.5 that ReadableOn asks for, so the
// text keeps this colour unless a high-contrast scheme is on.
constexpr TColor DarkBlue{0, 64, 128};

// The order is the stacking order, so the banner, which covers the whole client area, has to come
// first or it would hide the controls before it. Keyboard order comes from TabOrder instead: the
// button, then the two fields. The static texts carry 3 and 4 but are no tab stops, so ResolveForm
// leaves them out. Fitted and resolved controls match these entries by index.
constexpr std::array MainFormControls{
    TControlDescription{.Name = "Image1",
                        .Role = TControlRole::Banner,
                        .Kind = TControlKind::Image,
                        .Bounds = {0, 0, 578, 320},
                        .AlignClient = true},
    TControlDescription{.Name = "Label1",
                        .Role = TControlRole::DeviceAddressLabel,
                        .Kind = TControlKind::Label,
                        .Bounds = {224, 256, 115, 16},
                        .Text = "Stávající IP adresa:",
                        .AutoSize = true,
                        .Opaque = true},
    TControlDescription{.Name = "NovaIPAddrLab",
                        .Role = TControlRole::NewAddressLabel,
                        .Kind = TControlKind::Label,
                        .Bounds = {224, 284, 97, 16},
                        .Text = "Nová IP adresa:",
                        .AutoSize = true,
                        .Opaque = true},
    TControlDescription{.Name = "ButtonSet",
                        .Role = TControlRole::SetButton,
                        .Kind = TControlKind::Button,
                        .Bounds = {460, 252, 105, 53},
                        .Text = "Nastav",
                        .TabOrder = 0,
                        .TabStop = true,
                        .Default = true},
    TControlDescription{.Name = "TxtIP",
                        .Role = TControlRole::DeviceAddress,
                        .Kind = TControlKind::Edit,
                        .Bounds = {352, 252, 93, 24},
                        .Text = "10.1.2.250",
                        .TabOrder = 1,
                        .TabStop = true},
    TControlDescription{.Name = "TxtNewIP",
                        .Role = TControlRole::NewAddress,
                        .Kind = TControlKind::Edit,
                        .Bounds = {352, 280, 93, 24},
                        .Text = "10.1.2.100",
                        .TabOrder = 2,
                        .TabStop = true},
    TControlDescription{.Name = "StaticText1",
                        .Role = TControlRole::ModelName,
                        .Kind = TControlKind::StaticText,
                        .Bounds = {12, 248, 114, 29},
                        .Text = "KRT40-VN",
                        .Font = TFontDescription{WindowFace, -20, true, DarkBlue},
                        .TabOrder = 3,
                        .AutoSize = true,
                        .Opaque = true},
    TControlDescription{.Name = "StaticText2",
                        .Role = TControlRole::Subtitle,
                        .Kind = TControlKind::StaticText,
                        .Bounds = {12, 280, 151, 24},
                        .Text = "Nastavení IP adresy",
                        .Font = TFontDescription{WindowFace, -17, false, DarkBlue},
                        .TabOrder = 4,
                        .AutoSize = true,
                        .Opaque = true,
                        .ParentColor = false,
                        .OwnColor = WindowColor},
};

// The measures belong together: at 120 PPI the font height of -14 stays, and where "0" then
// measures 16 pixels, FitForm scales by one. Controls is a span over MainFormControls, which it
// does not own.
const TFormDescription MainForm{
    .Name = "TMainForm",
    .Caption = "KRT40-VN - Nastavení IP adresy",
    .ClientWidth = 578,
    .ClientHeight = 320,
    .Color = WindowColor,
    .Font = {WindowFace, -14, false, std::nullopt},
    .PixelsPerInch = 120,
    .TextHeight = 16,
    .Controls = MainFormControls,
};

}  // namespace

const TFormDescription& MainFormDescription() {
    return MainForm;
}

}  // namespace krt40
