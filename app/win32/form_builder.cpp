// SPDX-License-Identifier: MIT
#include "app/win32/form_builder.h"

#include <string>
#include <utility>

#include "app/win32/color_ref.h"
#include "app/win32/form_fitting.h"
#include "app/win32/pointer_from_integer.h"
#include "text/wide_text.h"

namespace krt40 {
namespace {

// Turns a resolved form into Win32 child windows and later answers for their colours. BuildForm
// sizes the form's window, then takes the indexes from CreationOrder and, for each, creates the
// control, sets its font, and fits or colours it where the description asks. Windows and brushes
// are stored at the control's index in the description, not in creation order, so that ColorStatic
// can go from a window to its index and on to its brush. The controls use the fonts without owning
// them, so the returned TFormControls must live as long as they do.
TFont ToFont(const TResolvedFont& font) {
    return FontOfHeight(font.Face, font.Height, font.Bold);
}

// The tab stops in tab order, then the other windows in the description's order.
std::vector<std::size_t> CreationOrder(const TResolvedForm& resolved) {
    // With a label at 0, an edit at 1, a button at 2 and a picture at 3, and a TabOrder of 2, 1,
    // the result is 2, 1, 0. The picture is left out, so its entry among the windows stays null.
    std::vector<std::size_t> order = resolved.TabOrder;
    for (std::size_t i = 0; i < resolved.Controls.size(); ++i) {
        const TResolvedControl& control = resolved.Controls[i];
        if (!control.TabIndex && control.Kind != TControlKind::Image) {
            order.push_back(i);
        }
    }
    return order;
}

HWND CreateControl(HWND form, const TResolvedControl& control, int id) {
    const wchar_t* className = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | (control.TabIndex ? WS_TABSTOP : 0);
    DWORD extendedStyle = 0;
    if (control.Kind == TControlKind::Button) {
        className = L"BUTTON";
        style |= control.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    } else if (control.Kind == TControlKind::Edit) {
        className = L"EDIT";
        style |= ES_LEFT | ES_AUTOHSCROLL;
        extendedStyle = WS_EX_CLIENTEDGE;
    } else {
        // Without SS_NOPREFIX an ampersand in the text would underline the next character instead
        // of being shown.
        style |= SS_LEFT | SS_NOPREFIX;
    }
    const TBounds& b = control.Bounds;
    // For a child window the menu argument carries the control's id.
    return ::CreateWindowExW(extendedStyle, className, WideFromUtf8(control.Text).c_str(), style,
                             b.Left, b.Top, b.Width, b.Height, form,
                             PointerFromInteger<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

// A label keeps its place and takes the size of its text in its font.
void SizeToText(HWND control, std::string_view text, HFONT font) {
    const std::wstring wide = WideFromUtf8(text);
    const TWindowDC screen(nullptr);
    const TSelection selected(screen.Get(), font);
    // DT_CALCRECT draws nothing and sizes this rectangle from its zero origin, so right and bottom
    // are the text's width and height.
    RECT extent{};
    ::DrawTextW(screen.Get(), wide.c_str(), static_cast<int>(wide.size()), &extent,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SetWindowPos(control, nullptr, 0, 0, extent.right, extent.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

std::optional<LRESULT> TFormControls::ColorStatic(HDC dc, HWND window) const {
    const std::optional<std::size_t> index = IndexOf(window);
    // Only the form's own texts have a colour resolved; read-only fields keep the system's.
    if (!index || !Resolved().Controls[*index].TextColor) {
        return std::nullopt;
    }
    const TResolvedControl& control = Resolved().Controls[*index];
    ::SetTextColor(dc, ToColorRef(*control.TextColor));
    if (!control.Background) {
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    }
    ::SetBkColor(dc, ToColorRef(*control.Background));
    ::SetBkMode(dc, OPAQUE);
    // Backgrounds keeps the ownership: Windows fills with the returned brush but does not delete
    // it.
    return reinterpret_cast<LRESULT>(Backgrounds[*index].get());
}

TFormControls BuildForm(HWND form, const TResolvedForm& resolved, int firstControlId) {
    // The frame grows this client rectangle outwards, which can make left and top negative, so the
    // window's size is taken from the differences.
    RECT frame{0, 0, resolved.ClientWidth, resolved.ClientHeight};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(form, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(form, GWL_EXSTYLE)));
    ::SetWindowPos(form, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    std::vector<HWND> windows(resolved.Controls.size());
    std::vector<TFont> fonts;
    std::vector<TBrush> backgrounds(resolved.Controls.size());
    // One font serves every control with FormFont set. The handle stays valid as the vector grows,
    // since moving a TFont does not touch the GDI object.
    const HFONT formFont = fonts.emplace_back(ToFont(resolved.Font)).get();
    for (const std::size_t i : CreationOrder(resolved)) {
        const TResolvedControl& control = resolved.Controls[i];
        // The id follows the description, not the creation order: with a firstControlId of 100,
        // the control at index 3 gets 103 even when created first.
        const HWND window = CreateControl(form, control, firstControlId + static_cast<int>(i));
        windows[i] = window;
        const HFONT font =
            control.FormFont ? formFont : fonts.emplace_back(ToFont(control.Font)).get();
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (control.Kind == TControlKind::Edit) {
            // The fields take any text; the command reads it as it stands.
            ::SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
        }
        if (control.AutoSize) {
            SizeToText(window, control.Text, font);
        }
        if (control.Background) {
            backgrounds[i].reset(::CreateSolidBrush(ToColorRef(*control.Background)));
        }
    }
    return {resolved, std::move(windows), std::move(fonts), std::move(backgrounds)};
}

}  // namespace krt40
