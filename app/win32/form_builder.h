// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "app/core/resolved_form.h"
#include "app/win32/gdi_handles.h"

namespace krt40 {

// The controls that BuildForm made, found by their role, with the fonts and brushes they use.
class TFormControls {
public:
    TFormControls() = default;
    TFormControls(TFormControls&&) = default;
    TFormControls& operator=(TFormControls&&) = default;

    HWND Get(TControlRole role) const;
    // The role of a window of the form; none for any other.
    std::optional<TControlRole> RoleOf(HWND window) const;
    // A label's or static text's colours for WM_CTLCOLORSTATIC: its text colour, and its
    // background or none; the brush to fill with. Nothing for windows that are not ours.
    std::optional<LRESULT> ColorStatic(HDC dc, HWND window) const;

private:
    friend TFormControls BuildForm(HWND form, const TResolvedForm& resolved, int firstControlId);
    struct TControl {
        const TResolvedControl* Resolved = nullptr;
        HWND Window = nullptr;
        TBrush Background;
    };

    const TResolvedForm* Form = nullptr;
    std::vector<TFont> Fonts;
    std::vector<TControl> Controls;
};

// Sizes the form's window to the resolved client area and creates its controls as children,
// each with the id firstControlId plus its index among the controls, at its resolved place and
// font; the tab stops first, in tab order, since Windows' tab order is the order of creation.
// Those that size themselves to their text do so there. The picture is no window of its own
// but the form's background, which the form paints.
TFormControls BuildForm(HWND form, const TResolvedForm& resolved, int firstControlId);

}  // namespace krt40
