// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/core/form_description.h"
#include "app/core/form_fitting.h"

namespace krt40 {
namespace {

const TFormDescription& Form = MainFormDescription();

std::size_t IndexOf(std::string_view name) {
    const auto found = std::ranges::find(Form.Controls, name, &TControlDescription::Name);
    return static_cast<std::size_t>(found - Form.Controls.begin());
}

TEST(FormDescription, TabOrderReachesTheButtonAndBothFieldsOnly) {
    std::vector<const TControlDescription*> ordered;
    for (const TControlDescription& control : Form.Controls) {
        if (control.TabOrder) {
            ordered.push_back(&control);
        }
    }
    std::ranges::sort(ordered, {}, [](const TControlDescription* c) { return *c->TabOrder; });
    std::vector<std::string> stops;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_EQ(*ordered[i]->TabOrder, static_cast<int>(i)) << ordered[i]->Name;
        if (ordered[i]->TabStop) {
            stops.emplace_back(ordered[i]->Name);
        }
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"ButtonSet", "TxtIP", "TxtNewIP"}));
}

TEST(FormDescription, OneDefaultButtonAndTheBannerBeneathEverything) {
    const auto defaults = std::ranges::count_if(Form.Controls, &TControlDescription::Default);
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(Form.Control("ButtonSet").Default);
    EXPECT_EQ(Form.Controls.front().Name, "Image1");
    EXPECT_TRUE(Form.Controls.front().AlignClient);
    EXPECT_EQ(std::ranges::count_if(Form.Controls, &TControlDescription::AlignClient), 1);
    EXPECT_THROW(Form.Control("Button2"), std::out_of_range);
}

TEST(FormDescription, LowerStripLiesInsideTheClientAreaAtTheDesignDensity) {
    for (const TControlDescription& control : Form.Controls) {
        const TBounds& b = control.Bounds;
        EXPECT_GE(b.Left, 0) << control.Name;
        EXPECT_GE(b.Top, 0) << control.Name;
        EXPECT_LE(b.Left + b.Width, Form.ClientWidth) << control.Name;
        EXPECT_LE(b.Top + b.Height, Form.ClientHeight) << control.Name;
    }
}

// The toolkit's measure of "0", as Wine's "MS Sans Serif" gives it, with what it was asked.
struct TMeasure {
    std::map<int, int> HeightOf;
    std::vector<int> Asked;
    int operator()(int fontHeight) {
        Asked.push_back(fontHeight);
        return HeightOf.at(fontHeight);
    }
};

TEST(FormFitting, FollowsTheDensityThenTheMeasuredTextHeight) {
    const struct {
        const char* Name;
        int Dpi;
        int TextHeight;
        int FontHeight;
        int ClientWidth;
        int ClientHeight;
        TBounds Button;
        TBounds Label;
        int OwnFont1;
        int OwnFont2;
    } cases[] = {
        {"design", 120, 16, -14, 578, 320, {460, 252, 105, 53}, {224, 256, 115, 16}, -20, -17},
        {"96 ppi", 96, 13, -11, 470, 260, {374, 205, 85, 43}, {182, 208, 93, 13}, -16, -14},
        {"144 ppi", 144, 19, -17, 686, 380, {546, 299, 125, 63}, {266, 304, 137, 19}, -24, -20},
        // The height of "0" decides alone: a density that leaves it alone moves nothing.
        {"96 ppi, tall font",
         96,
         16,
         -11,
         578,
         320,
         {460, 252, 105, 53},
         {224, 256, 115, 16},
         -20,
         -17},
        {"design, short font",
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMeasure measure{{{c.FontHeight, c.TextHeight}}, {}};
        const TFittedForm fitted = FitForm(Form, c.Dpi, std::ref(measure));
        EXPECT_EQ(measure.Asked, std::vector<int>{c.FontHeight});
        EXPECT_EQ(fitted.FontHeight, c.FontHeight);
        EXPECT_EQ(fitted.ClientWidth, c.ClientWidth);
        EXPECT_EQ(fitted.ClientHeight, c.ClientHeight);
        ASSERT_EQ(fitted.Controls.size(), Form.Controls.size());
        EXPECT_EQ(fitted.Controls[IndexOf("ButtonSet")].Bounds, c.Button);
        EXPECT_EQ(fitted.Controls[IndexOf("Label1")].Bounds, c.Label);
        EXPECT_EQ(fitted.Controls[IndexOf("StaticText1")].FontHeight, c.OwnFont1);
        EXPECT_EQ(fitted.Controls[IndexOf("StaticText2")].FontHeight, c.OwnFont2);
        EXPECT_EQ(fitted.Controls[IndexOf("TxtIP")].FontHeight, c.FontHeight);
        EXPECT_EQ(fitted.Controls[IndexOf("Image1")].Bounds,
                  (TBounds{0, 0, c.ClientWidth, c.ClientHeight}));
    }
}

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

}  // namespace
}  // namespace krt40
