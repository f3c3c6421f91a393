// SPDX-License-Identifier: MIT
// Which colour text takes on the form's fixed colours, whatever the desktop's theme.
#include "app/core/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace krt40 {
namespace {

// A channel of sRGB as linear light.
double Linear(std::uint8_t channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(TColor color) {
    return 0.2126 * Linear(color.Red) + 0.7152 * Linear(color.Green) + 0.0722 * Linear(color.Blue);
}

}  // namespace

double ContrastRatio(TColor first, TColor second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TColor ReadableOn(TColor background, TColor preferred) {
    if (ContrastRatio(preferred, background) >= MinimumTextContrast) {
        return preferred;
    }
    constexpr TColor Black{0, 0, 0};
    constexpr TColor White{255, 255, 255};
    return ContrastRatio(Black, background) >= ContrastRatio(White, background) ? Black : White;
}

}  // namespace krt40
