// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/controls_by_role.h"
#include "app/core/dialog_description.h"
#include "app/core/form_description.h"
#include "app/core/form_fitting.h"
#include "app/core/resolved_form.h"
#include "tests/support/row_name.h"

// The forms below name only what differs from the defaults, as the main form's table does.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace krt40 {
namespace {

// Checks the main form's stored description and the steps that make it ready for a toolkit.
// FitForm scales the description to a screen density and a measured text height, ResolveForm then
// settles fonts, colours and the order of tab stops, and TControlsByRole ties the resolved
// controls to a toolkit's handles by position. All of them keep the controls in their stored
// order, so an index found in one list serves in the others. The dialogs at the end are described
// separately and use none of this.
const TFormDescription& Form = MainFormDescription();

// For an unknown name this gives the number of controls, one past the last index. The callers use
// the result unchecked, so they may pass only names that the form has.
std::size_t IndexOf(std::string_view name) {
    const auto found = std::ranges::find(Form.Controls, name, &TControlDescription::Name);
    return static_cast<std::size_t>(found - Form.Controls.begin());
}

TEST(FormDescription, TabOrderReachesTheButtonAndBothFieldsOnly) {
    std::vector<const TControlDescription*> ordered;
    for (const TControlDescription& control : Form.Controls) {
        // TabOrder is optional: controls without one take no part in the order and are left out
        // before it is read.
        if (control.TabOrder) {
            ordered.push_back(&control);
        }
    }
    // Sorts pointers by the number they point to, so the form's own list keeps its order.
    std::ranges::sort(ordered, {}, [](const TControlDescription* c) { return *c->TabOrder; });
    std::vector<std::string> stops;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        // The numbers have to run 0, 1, 2 and so on. A gap or a duplicate shows up here: 0, 1, 1
        // fails at the third place.
        EXPECT_EQ(*ordered[i]->TabOrder, static_cast<int>(i)) << ordered[i]->Name;
        // A place in the order does not make a stop: StaticText1 has a number, but the keyboard
        // passes it by.
        if (ordered[i]->TabStop) {
            stops.emplace_back(ordered[i]->Name);
        }
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"ButtonSet", "TxtIP", "TxtNewIP"}));
}

TEST(FormDescription, OneDefaultButtonAndTheBannerBeneathEverything) {
    const auto defaults = std::ranges::count_if(Form.Controls, &TControlDescription::Default);
    EXPECT_EQ(defaults, 1);
    const auto button =
        std::ranges::find(Form.Controls, TControlRole::SetButton, &TControlDescription::Role);
    // Has to come before the iterator is used, since the end of the list must not be dereferenced.
    ASSERT_NE(button, Form.Controls.end());
    EXPECT_EQ(button->Name, "ButtonSet");
    EXPECT_TRUE(button->Default);
    // The first control in the list lies at the bottom, so the banner, which fills the client
    // area, must come first or it would cover the others.
    EXPECT_EQ(Form.Controls.front().Name, "Image1");
    EXPECT_TRUE(Form.Controls.front().AlignClient);
    EXPECT_EQ(std::ranges::count_if(Form.Controls, &TControlDescription::AlignClient), 1);
    EXPECT_EQ(std::ranges::count(Form.Controls, "Button2", &TControlDescription::Name), 0);
}

TEST(FormDescription, LowerStripLiesInsideTheClientAreaAtTheDesignDensity) {
    for (const TControlDescription& control : Form.Controls) {
        const TBounds& b = control.Bounds;
        EXPECT_GE(b.Left, 0) << control.Name;
        EXPECT_GE(b.Top, 0) << control.Name;
        // The right edge is one past the last pixel, so it may equal the client width.
        EXPECT_LE(b.Left + b.Width, Form.ClientWidth) << control.Name;
        EXPECT_LE(b.Top + b.Height, Form.ClientHeight) << control.Name;
    }
}

// The toolkit's measure of "0", as Wine's "MS Sans Serif" gives it, with what it was asked.
struct TMeasure {
    // Text height by font height, for the font heights that a test expects to be asked about.
    std::map<int, int> HeightOf;
    // The font heights asked for, in order, so a test can see both which they were and how often.
    std::vector<int> Asked;
    int operator()(int fontHeight) {
        Asked.push_back(fontHeight);
        // Throws for a font height not in the map, so a wrongly scaled font fails the test and
        // cannot pass with a made-up height.
        return HeightOf.at(fontHeight);
    }
};

// Dpi and TextHeight go in and the rest is expected to come out. FontHeight serves twice: as the
// expected result and as the one height that the measure knows.
struct TDensityCase {
    const char* Name;
    int Dpi;
    int TextHeight;
    int FontHeight;
    int ClientWidth;
    int ClientHeight;
    // Left, top, width and height, in that order.
    TBounds Button;
    TBounds Label;
    // The heights of the fonts that StaticText1 and StaticText2 have of their own. They scale by
    // the measured text height, as the bounds do, and not by the density.
    int OwnFont1;
    int OwnFont2;
};

// Two steps give each row. At 96 the form's font is -14 * 96 / 120 = -11.2, so -11. "0" then
// measures 13 against the stored 16, and everything else scales by 13/16: the button's left edge
// 460 becomes 373.75, so 374, and the own font -20 becomes -16.25, so -16.
const TDensityCase DensityCases[] = {
    {"Design", 120, 16, -14, 578, 320, {460, 252, 105, 53}, {224, 256, 115, 16}, -20, -17},
    {"At96Ppi", 96, 13, -11, 470, 260, {374, 205, 85, 43}, {182, 208, 93, 13}, -16, -14},
    {"At144Ppi", 144, 19, -17, 686, 380, {546, 299, 125, 63}, {266, 304, 137, 19}, -24, -20},
    // The height of "0" decides alone: a density that leaves it alone moves nothing.
    {"At96PpiWithATallFont",
     96,
     16,
     -11,
     578,
     320,
     {460, 252, 105, 53},
     {224, 256, 115, 16},
     -20,
     -17},
    {"DesignWithAShortFont",
     120,
     13,
     -14,
     470,
     260,
     {374, 205, 85, 43},
     {182, 208, 93, 13},
     -16,
     -14},
};

class FormFittingDensityTest : public ::testing::TestWithParam<TDensityCase> {};

TEST_P(FormFittingDensityTest, FollowsTheDensityThenTheMeasuredTextHeight) {
    const TDensityCase& c = GetParam();
    TMeasure measure{{{c.FontHeight, c.TextHeight}}, {}};
    // Passed by reference, because the heights asked for are read from this object afterwards; a
    // copy would take the record away with it.
    const TFittedForm fitted = FitForm(Form, c.Dpi, std::ref(measure));
    // The text is measured once, with the font already scaled to the density.
    EXPECT_EQ(measure.Asked, std::vector<int>{c.FontHeight});
    EXPECT_EQ(fitted.FontHeight, c.FontHeight);
    EXPECT_EQ(fitted.ClientWidth, c.ClientWidth);
    EXPECT_EQ(fitted.ClientHeight, c.ClientHeight);
    // The indexes below come from the stored form, so the fitted list has to be as long before
    // they are used on it.
    ASSERT_EQ(fitted.Controls.size(), Form.Controls.size());
    EXPECT_EQ(fitted.Controls[IndexOf("ButtonSet")].Bounds, c.Button);
    EXPECT_EQ(fitted.Controls[IndexOf("Label1")].Bounds, c.Label);
    EXPECT_EQ(fitted.Controls[IndexOf("StaticText1")].FontHeight, c.OwnFont1);
    EXPECT_EQ(fitted.Controls[IndexOf("StaticText2")].FontHeight, c.OwnFont2);
    // A field without a font of its own takes the form's scaled font height.
    EXPECT_EQ(fitted.Controls[IndexOf("TxtIP")].FontHeight, c.FontHeight);
    // The banner is aligned to the client area, so it gets the whole fitted area and not scaled
    // bounds of its own.
    EXPECT_EQ(fitted.Controls[IndexOf("Image1")].Bounds,
              (TBounds{0, 0, c.ClientWidth, c.ClientHeight}));
}

INSTANTIATE_TEST_SUITE_P(Densities, FormFittingDensityTest, ::testing::ValuesIn(DensityCases),
                         test::TRowName{});

// The halves show the rule: 5 * 13 / 2 is 32.5 and gives 33, and the same with -5 gives -33. Plain
// integer division would drop the fraction and give 32 and -32.
TEST(FormFitting, RoundsHalfAwayFromZero) {
    const struct {
        int Value, Multiplier, Divisor, Result;
    } cases[] = {
        {-14, 96, 120, -11}, {14, 96, 120, 11}, {5, 13, 2, 33}, {-5, 13, 2, -33},
        {7, 1, 2, 4},        {-7, 1, 2, -4},    {0, 9, 16, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MulDiv(c.Value, c.Multiplier, c.Divisor), c.Result)
            << c.Value << "*" << c.Multiplier << "/" << c.Divisor;
    }
}

// The fitting at the design density, where every value stays as stored.
TFittedForm FittedAsDesigned(const TFormDescription& form) {
    // The form's own density and its own text height make both scales 1. The measure ignores the
    // font it is asked about.
    return FitForm(form, form.PixelsPerInch, [&form](int) { return form.TextHeight; });
}

TEST(ResolvedForm, EachControlOfTheMainFormAsBothWindowsShowIt) {
    constexpr TColor WindowColor{226, 236, 240};
    constexpr TColor DarkBlue{0, 64, 128};
    // The desktop's window text, by default.
    constexpr TColor Black{0, 0, 0};
    const struct {
        TControlRole Role;
        std::string_view Name;
        // The place among the tab stops, counted from 0; empty for a control that the keyboard
        // does not reach.
        std::optional<int> TabIndex;
        std::optional<TColor> Background;
        std::optional<TColor> TextColor;
        TResolvedFont Font;
        // Whether the control uses the form's font. It is false for the two static texts, although
        // their own fonts have the same face name.
        bool FormFont;
    } cases[] = {
        {TControlRole::Banner, "Image1", {}, {}, {}, {"MS Sans Serif", -14, false}, true},
        {TControlRole::DeviceAddressLabel,
         "Label1",
         {},
         WindowColor,
         Black,
         {"MS Sans Serif", -14, false},
         true},
        {TControlRole::NewAddressLabel,
         "NovaIPAddrLab",
         {},
         WindowColor,
         Black,
         {"MS Sans Serif", -14, false},
         true},
        {TControlRole::SetButton, "ButtonSet", 0, {}, {}, {"MS Sans Serif", -14, false}, true},
        {TControlRole::DeviceAddress, "TxtIP", 1, {}, {}, {"MS Sans Serif", -14, false}, true},
        {TControlRole::NewAddress, "TxtNewIP", 2, {}, {}, {"MS Sans Serif", -14, false}, true},
        // A tab order of its own, but no tab stop: the keyboard never reaches it.
        {TControlRole::ModelName,
         "StaticText1",
         {},
         WindowColor,
         DarkBlue,
         {"MS Sans Serif", -20, true},
         false},
        {TControlRole::Subtitle,
         "StaticText2",
         {},
         WindowColor,
         DarkBlue,
         {"MS Sans Serif", -17, false},
         false},
    };
    const TResolvedForm resolved = ResolveForm(Form, FittedAsDesigned(Form), {});
    // As many rows as controls, each with a different role, so no control of the form goes
    // unchecked.
    ASSERT_EQ(resolved.Controls.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResolvedControl& control = resolved.Control(c.Role);
        EXPECT_EQ(control.Name, c.Name);
        // Resolving keeps positions: an index from the resolved form finds the same control in the
        // stored one.
        EXPECT_EQ(Form.Controls[resolved.IndexOf(c.Role)].Name, c.Name);
        EXPECT_EQ(control.TabIndex, c.TabIndex);
        EXPECT_EQ(control.Background, c.Background);
        EXPECT_EQ(control.TextColor, c.TextColor);
        EXPECT_EQ(control.Font, c.Font);
        EXPECT_EQ(control.FormFont, c.FormFont);
        EXPECT_EQ(control.Default, c.Role == TControlRole::SetButton);
    }
    // Holds indexes into Controls, in the order in which Tab visits them.
    EXPECT_EQ(resolved.TabOrder,
              (std::vector<std::size_t>{resolved.IndexOf(TControlRole::SetButton),
                                        resolved.IndexOf(TControlRole::DeviceAddress),
                                        resolved.IndexOf(TControlRole::NewAddress)}));
}

// A form of its own, for the rules that the main form's values do not show: a form font with a
// colour, a control that is not opaque, tab stops stored out of order, a tab stop without a
// place in the tab order, and a missing role.
TEST(ResolvedForm, DefaultsComeFromTheFormAndTheTabOrderFromTabOrder) {
    constexpr TColor Face{231, 232, 233};
    constexpr TColor Ink{4, 5, 6};
    constexpr TColor Own{7, 8, 9};
    // The two stops are stored with orders 7 and 2, so the later one comes first and neither
    // number is a usable index. "Unordered" wants to be a stop but has no order. The other three
    // differ in opacity, colour and font.
    const TControlDescription controls[] = {
        {.Name = "Last",
         .Role = TControlRole::NewAddress,
         .Kind = TControlKind::Edit,
         .TabOrder = 7,
         .TabStop = true},
        {.Name = "Transparent", .Role = TControlRole::ModelName, .Kind = TControlKind::Label},
        {.Name = "Unordered",
         .Role = TControlRole::SetButton,
         .Kind = TControlKind::Button,
         .TabStop = true},
        {.Name = "First",
         .Role = TControlRole::DeviceAddress,
         .Kind = TControlKind::Edit,
         .TabOrder = 2,
         .TabStop = true},
        {.Name = "Owned",
         .Role = TControlRole::Subtitle,
         .Kind = TControlKind::StaticText,
         .Opaque = true,
         .ParentColor = false,
         .OwnColor = Own},
        {.Name = "Parent",
         .Role = TControlRole::DeviceAddressLabel,
         .Kind = TControlKind::Label,
         .Font = TFontDescription{"Other", -9, true, std::nullopt},
         .Opaque = true},
    };
    const TFormDescription form{.Name = "TSmall",
                                .ClientWidth = 100,
                                .ClientHeight = 50,
                                .Color = Face,
                                .Font = {"Face", -14, false, Ink},
                                .PixelsPerInch = 120,
                                .TextHeight = 16,
                                .Controls = controls};
    // The index 3 with order 2 comes before the index 0 with order 7. "Unordered" is left out, for
    // want of an order.
    const TResolvedForm resolved = ResolveForm(form, FittedAsDesigned(form), {});
    EXPECT_EQ(resolved.TabOrder, (std::vector<std::size_t>{3, 0}));
    // The places are counted anew from 0, so the stored 2 and 7 become 0 and 1.
    EXPECT_EQ(resolved.Control(TControlRole::DeviceAddress).TabIndex, 0);
    EXPECT_EQ(resolved.Control(TControlRole::NewAddress).TabIndex, 1);
    EXPECT_EQ(resolved.Control(TControlRole::SetButton).TabIndex, std::nullopt);

    const TResolvedControl& transparent = resolved.Control(TControlRole::ModelName);
    // A control that is not opaque has no background of its own, even though the form has a
    // colour.
    EXPECT_EQ(transparent.Background, std::nullopt);
    // With no font of its own, the control takes the form's font together with its colour.
    EXPECT_EQ(transparent.TextColor, Ink);
    EXPECT_EQ(transparent.Font, (TResolvedFont{"Face", -14, false}));
    // ParentColor is off, so the control's own colour wins over the form's.
    EXPECT_EQ(resolved.Control(TControlRole::Subtitle).Background, Own);
    // A font of its own without a colour: the system's window text, not the form's ink.
    const TResolvedControl& parent = resolved.Control(TControlRole::DeviceAddressLabel);
    // Opaque and without a colour of its own, so it is filled with the form's colour.
    EXPECT_EQ(parent.Background, Face);
    EXPECT_EQ(parent.TextColor, (TColor{0, 0, 0}));
    // Fields follow the desktop's theme.
    EXPECT_EQ(resolved.Control(TControlRole::DeviceAddress).TextColor, std::nullopt);
    EXPECT_EQ(parent.Font, (TResolvedFont{"Other", -9, true}));
    EXPECT_FALSE(parent.FormFont);

    // A missing role throws, so a caller never gets an index past the end.
    EXPECT_THROW(resolved.IndexOf(TControlRole::Banner), std::out_of_range);
}

TEST(ResolvedForm, EveryRoleOfTheMainFormOnce) {
    // Takes Subtitle as the last role and the values before it as running from 0 without gaps. A
    // role added after it would not be visited until this bound is moved.
    for (int role = 0; role <= static_cast<int>(TControlRole::Subtitle); ++role) {
        EXPECT_EQ(std::ranges::count(Form.Controls, static_cast<TControlRole>(role),
                                     &TControlDescription::Role),
                  1)
            << role;
    }
}

// Handles stand in for what a toolkit made; the picture, as in Windows, has none.
TEST(ControlsByRole, FindsEachHandleByRoleAndBack) {
    const TResolvedForm resolved = ResolveForm(Form, FittedAsDesigned(Form), {});
    // Only the addresses of these elements matter, as distinct handles. The vector must not grow
    // once they have been taken, or they would dangle.
    std::vector<int> made(resolved.Controls.size());
    std::vector<const int*> handles;
    // By reference, so that each address is that of the element and not of the loop's own
    // variable.
    for (const int& handle : made) {
        handles.push_back(&handle);
    }
    const std::size_t banner = resolved.IndexOf(TControlRole::Banner);
    handles[banner] = nullptr;
    const TControlsByRole<const int*> controls(resolved, handles);
    for (std::size_t i = 0; i < resolved.Controls.size(); ++i) {
        const TControlRole role = resolved.Controls[i].Role;
        SCOPED_TRACE(resolved.Controls[i].Name);
        // Holds for the banner as well, whose handle is null: a role that exists without a handle
        // gives null and does not throw.
        EXPECT_EQ(controls.Get(role), handles[i]);
        // Null cannot be traced back to the banner. It means no control, so a lookup by a null
        // handle finds no role.
        if (i == banner) {
            EXPECT_EQ(controls.RoleOf(nullptr), std::nullopt);
        } else {
            EXPECT_EQ(controls.IndexOf(handles[i]), i);
            EXPECT_EQ(controls.RoleOf(handles[i]), role);
        }
    }
    // A valid pointer that was never registered gives no role, as a window from elsewhere would.
    const int other = 0;
    EXPECT_EQ(controls.RoleOf(&other), std::nullopt);

    // One handle fewer than there are controls. The two lists are matched by position, so the
    // constructor refuses unequal lengths.
    handles.pop_back();
    EXPECT_THROW(TControlsByRole<const int*>(resolved, handles), std::invalid_argument);
    // A form without the role: the lookup raises, as the resolved form's does.
    TResolvedForm without = resolved;
    // Taking the banner out brings the controls down to the number of handles again, so
    // construction succeeds and only the lookup of the missing role can throw.
    without.Controls.erase(without.Controls.begin() + static_cast<std::ptrdiff_t>(banner));
    const TControlsByRole<const int*> fewer(without, handles);
    EXPECT_THROW(fewer.Get(TControlRole::Banner), std::out_of_range);
}

TEST(DialogDescription, TheConfirmationAndThePlainMessageBox) {
    using enum TDialogAnswer;
    // Each row holds a dialog made by one of the two describing functions, beside the parts
    // expected of it.
    const struct {
        const char* Name;
        TDialogDescription Dialog;
        std::string Caption;
        std::string Text;
        TDialogIcon Icon;
        // The buttons from first to last, each with the answer it gives. The "&" marks the letter
        // that works as the access key.
        std::vector<std::pair<TDialogAnswer, std::string_view>> Buttons;
        // The confirmation keeps them apart, Yes as the default and No for escape. The message box
        // has one button, so both are Ok.
        TDialogAnswer Default, Escape;
    } cases[] = {
        {"confirmation",
         DescribeConfirmation("Opravdu provést změnu IP adresy na 10.1.2.100 ?"),
         "Confirm",
         "Opravdu provést změnu IP adresy na 10.1.2.100 ?",
         TDialogIcon::Question,
         {{Yes, "&Yes"}, {No, "&No"}},
         Yes,
         No},
        {"message box",
         DescribeMessage("Adresy", "Zařízení se nehlásí."),
         "Adresy",
         "Zařízení se nehlásí.",
         TDialogIcon::None,
         {{Ok, "OK"}},
         Ok,
         Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Dialog.Caption, c.Caption);
        EXPECT_EQ(c.Dialog.Text, c.Text);
        EXPECT_EQ(c.Dialog.Icon, c.Icon);
        // The buttons are copied into pairs so that one comparison covers their number, order,
        // answers and captions.
        std::vector<std::pair<TDialogAnswer, std::string_view>> buttons;
        for (const TDialogButton& button : c.Dialog.Buttons) {
            buttons.emplace_back(button.Answer, button.Caption);
        }
        EXPECT_EQ(buttons, c.Buttons);
        EXPECT_EQ(c.Dialog.Default, c.Default);
        EXPECT_EQ(c.Dialog.Escape, c.Escape);
    }
}

}  // namespace
}  // namespace krt40
