// SPDX-License-Identifier: MIT
// The Win32 controls built from the resolved form.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "app/core/controls_by_role.h"
#include "app/win32/gdi_handles.h"

namespace krt40 {

// The controls that BuildForm made, found by their role (the picture has no window), with the
// fonts and brushes they use.
class TFormControls : public TControlsByRole<HWND> {
public:
    TFormControls() = default;
    TFormControls(const TResolvedForm& form, std::vector<HWND> windows, std::vector<TFont> fonts,
                  std::vector<TBrush> backgrounds)
        : TControlsByRole(form, std::move(windows)),
          Fonts(std::move(fonts)),
          Backgrounds(std::move(backgrounds)) {}

    // A label's or static text's colours for WM_CTLCOLORSTATIC: its text colour, and its
    // background or none; the brush to fill with. Nothing for windows that are not ours.
    std::optional<LRESULT> ColorStatic(HDC dc, HWND window) const;

private:
    std::vector<TFont> Fonts;
    // One for each control, in the description's order; empty for those without a background.
    std::vector<TBrush> Backgrounds;
};

// Sizes the form's window to the resolved client area and creates its controls as children,
// each with the id firstControlId plus its index among the controls, at its resolved place and
// font; the tab stops first, in tab order, since Windows' tab order is the order of creation.
// Those that size themselves to their text do so there. The picture is no window of its own
// but the form's background, which the form paints.
TFormControls BuildForm(HWND form, const TResolvedForm& resolved, int firstControlId);

}  // namespace krt40
