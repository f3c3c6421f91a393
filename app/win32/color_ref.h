// SPDX-License-Identifier: MIT
// The form's colours as GDI takes them.
#pragma once

#include <windows.h>

#include "app/core/form_description.h"

namespace krt40 {

// A colour of the form as GDI takes it.
inline COLORREF ToColorRef(TColor color) {
    return RGB(color.Red, color.Green, color.Blue);
}

}  // namespace krt40
