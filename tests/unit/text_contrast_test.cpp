// SPDX-License-Identifier: MIT
// The colour rule for text on the form's fixed colours, and the form under dark and
// high-contrast desktops.
#include <gtest/gtest.h>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"
#include "app/core/resolved_form.h"
#include "app/core/text_contrast.h"
#include "tests/support/row_name.h"

namespace krt40 {
namespace {

constexpr TColor Black{0, 0, 0};
constexpr TColor White{255, 255, 255};
constexpr TColor WindowColor{226, 236, 240};
constexpr TColor DarkBlue{0, 64, 128};

TEST(TextContrast, RatiosAsWcagGivesThem) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Black, White), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(White, Black), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(WindowColor, WindowColor), 1.0);
    // Mid grey on white: 3.95, below the limit.
    EXPECT_NEAR(ContrastRatio({128, 128, 128}, White), 3.95, 0.01);
}

TEST(TextContrast, TheDesktopsColourWhereItReadsElseBlackOrWhite) {
    const struct {
        const char* Name;
        TColor Background;
        TColor Preferred;
        TColor Expected;
    } cases[] = {
        {"light theme's black on the form", WindowColor, Black, Black},
        {"the model name's dark blue on the form", WindowColor, DarkBlue, DarkBlue},
        {"GNOME dark's light grey on the form", WindowColor, {238, 238, 236}, Black},
        {"Breeze Dark's light grey on the form", WindowColor, {252, 252, 252}, Black},
        {"high contrast's yellow on the form", WindowColor, {255, 255, 0}, Black},
        {"a mid grey just under the limit", White, {119, 119, 119}, Black},
        {"the same grey just over it", White, {117, 117, 117}, {117, 117, 117}},
        {"dark text on a dark background", {20, 20, 20}, {60, 60, 60}, White},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TColor chosen = ReadableOn(c.Background, c.Preferred);
        EXPECT_EQ(chosen, c.Expected);
        EXPECT_GE(ContrastRatio(chosen, c.Background), MinimumTextContrast);
    }
}

TResolvedForm MainFormOn(const TDesktopColors& desktop) {
    const TFormDescription& form = MainFormDescription();
    return ResolveForm(
        form, FitForm(form, form.PixelsPerInch, [&form](int) { return form.TextHeight; }), desktop);
}

// A dark theme's text colour, which the desktop gives the form's labels.
struct TDarkThemeCase {
    const char* Name;
    TColor Ink;
};

const TDarkThemeCase DarkThemeCases[] = {
    {"GnomeDark", {238, 238, 236}},
    {"BreezeDark", {252, 252, 252}},
    {"HighContrastYellow", {255, 255, 0}},
};

class DarkThemeTest : public ::testing::TestWithParam<TDarkThemeCase> {};

// Under a dark theme the desktop's text colour would vanish on the form's fixed colour; every
// text on the form keeps at least AA contrast against its background, and the fields and the
// button keep the theme's own colours.
TEST_P(DarkThemeTest, EveryTextOnTheFormReadsUnderADarkTheme) {
    const TColor ink = GetParam().Ink;
    const TResolvedForm resolved = MainFormOn({.WindowText = ink, .HighContrast = {}});
    EXPECT_EQ(resolved.Color, WindowColor);
    for (const TResolvedControl& control : resolved.Controls) {
        SCOPED_TRACE(control.Name);
        if (control.Kind == TControlKind::Label || control.Kind == TControlKind::StaticText) {
            ASSERT_TRUE(control.TextColor && control.Background);
            EXPECT_GE(ContrastRatio(*control.TextColor, *control.Background), MinimumTextContrast);
        } else {
            EXPECT_EQ(control.TextColor, std::nullopt);
        }
    }
    EXPECT_EQ(resolved.Control(TControlRole::ModelName).TextColor, DarkBlue);
}

INSTANTIATE_TEST_SUITE_P(Themes, DarkThemeTest, ::testing::ValuesIn(DarkThemeCases),
                         test::TRowName{});

struct THighContrastCase {
    const char* Name;
    TColorScheme Scheme;
};

const THighContrastCase HighContrastCases[] = {
    {"WhiteOnBlack", {Black, White}},
    {"YellowOnBlack", {Black, {255, 255, 0}}},
    {"BlackOnWhite", {White, Black}},
};

class HighContrastTest : public ::testing::TestWithParam<THighContrastCase> {};

// A high-contrast scheme replaces the form's colours throughout: the form, the labels' and the
// static texts' backgrounds and texts, the fixed dark blue included.
TEST_P(HighContrastTest, AHighContrastSchemeColoursTheWholeForm) {
    const TColorScheme& scheme = GetParam().Scheme;
    const TResolvedForm resolved =
        MainFormOn({.WindowText = scheme.WindowText, .HighContrast = scheme});
    EXPECT_EQ(resolved.Color, scheme.Window);
    for (const TControlRole role : {TControlRole::DeviceAddressLabel, TControlRole::NewAddressLabel,
                                    TControlRole::ModelName, TControlRole::Subtitle}) {
        const TResolvedControl& control = resolved.Control(role);
        SCOPED_TRACE(control.Name);
        EXPECT_EQ(control.Background, scheme.Window);
        EXPECT_EQ(control.TextColor, scheme.WindowText);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, HighContrastTest, ::testing::ValuesIn(HighContrastCases),
                         test::TRowName{});

}  // namespace
}  // namespace krt40
