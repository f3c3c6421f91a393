// SPDX-License-Identifier: MIT
#include "app/win32/form_fitting.h"

#include <string>

#include "text/wide_text.h"

namespace krt40 {

// Creates GDI fonts and measures text with them on the screen's device context. FontOfHeight makes
// the font for both TextWidth and FitFormToDensity, which select it before they measure.
TFont FontOfHeight(std::string_view face, int fontHeight, bool bold) {
    return TFont(::CreateFontW(fontHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               WideFromUtf8(face).c_str()));
}

int TextWidth(const TResolvedFont& font, std::string_view text) {
    const TWindowDC screen(nullptr);
    const TFont drawn = FontOfHeight(font.Face, font.Height, font.Bold);
    // Declared after the context and the font, so it is destroyed first: the previous font is back
    // in place before this one is deleted and the context released.
    const TSelection selected(screen.Get(), drawn.get());
    const std::wstring wide = WideFromUtf8(text);
    SIZE size{};
    ::GetTextExtentPoint32W(screen.Get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
}

TFittedForm FitFormToDensity(const TFormDescription& description) {
    const TWindowDC screen(nullptr);
    const int density = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
    // Each call makes and frees its own font for the height it is given, and returns the measured
    // height, not the width.
    return FitForm(description, density, [&](int fontHeight) {
        const TFont font = FontOfHeight(description.Font.Face, fontHeight, description.Font.Bold);
        const TSelection selected(screen.Get(), font.get());
        SIZE size{};
        ::GetTextExtentPoint32W(screen.Get(), L"0", 1, &size);
        return static_cast<int>(size.cy);
    });
}

}  // namespace krt40
