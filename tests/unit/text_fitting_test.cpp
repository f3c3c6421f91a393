// SPDX-License-Identifier: MIT
// The design face's text heights, and texts kept clear of the control to their right.
#include "app/core/text_fitting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <tuple>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"

namespace krt40 {
namespace {

TEST(TextFitting, DesignTextHeightsAreWindows) {
    EXPECT_EQ(DesignTextHeight(-11), 13);
    EXPECT_EQ(DesignTextHeight(-14), 16);
    EXPECT_EQ(DesignTextHeight(-17), 20);
    // The main form at each density, with these heights: Windows' client sizes.
    const TFormDescription& form = MainFormDescription();
    for (const auto& [dpi, width, height] :
         {std::tuple{96, 470, 260}, std::tuple{120, 578, 320}, std::tuple{144, 723, 400}}) {
        const TFittedForm fitted = FitForm(form, dpi, &DesignTextHeight);
        EXPECT_EQ(fitted.ClientWidth, width) << dpi;
        EXPECT_EQ(fitted.ClientHeight, height) << dpi;
    }
}

// A font whose every character is as wide as the character height times the given share.
TTextWidthOf Monospaced(double share) {
    return [share](const TResolvedFont& font, std::string_view text) {
        return static_cast<int>(static_cast<double>(text.size()) * std::abs(font.Height) * share);
    };
}

TResolvedForm Row(int labelLeft, int fieldLeft) {
    TResolvedForm form;
    TResolvedControl& label = form.Controls.emplace_back();
    label.Kind = TControlKind::Label;
    label.Text = "0123456789";
    label.Bounds = {labelLeft, 100, 50, 16};
    label.AutoSize = true;
    label.Font = {"Face", -14, false};
    TResolvedControl& field = form.Controls.emplace_back();
    field.Kind = TControlKind::Edit;
    field.Role = TControlRole::DeviceAddress;
    field.Bounds = {fieldLeft, 96, 90, 24};
    field.Font = {"Face", -14, false};
    return form;
}

TEST(TextFitting, ATextTooWideForItsRoomShrinksUntilItIsClear) {
    const struct {
        const char* Name;
        int FieldLeft;
        int ExpectedHeight;
    } cases[] = {
        // Ten characters of 7 px at 14: 70 px, and 2 px clear.
        {"fits with the clearance", 72, -14},
        {"a pixel short", 71, -13},
        {"much too narrow: three quarters at the most", 40, -11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TResolvedForm form = Row(0, c.FieldLeft);
        FitTextsToTheirRooms(form, Monospaced(0.5));
        const TResolvedControl& label = form.Controls[0];
        EXPECT_EQ(label.Font.Height, c.ExpectedHeight);
        EXPECT_EQ(label.FormFont, c.ExpectedHeight == -14);
        EXPECT_EQ(label.Bounds.Left, 0);
        // The field keeps its font.
        EXPECT_EQ(form.Controls[1].Font.Height, -14);
    }
}

TEST(TextFitting, ATextWithNothingToItsRightStays) {
    TResolvedForm form = Row(200, 100);
    FitTextsToTheirRooms(form, Monospaced(2.0));
    EXPECT_EQ(form.Controls[0].Font.Height, -14);
}

}  // namespace
}  // namespace krt40
