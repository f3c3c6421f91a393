// SPDX-License-Identifier: MIT
// Window classes of the Win32 program and the procedure that hands messages to objects.
#pragma once

#include <windows.h>

#include "app/win32/pointer_from_integer.h"

namespace krt40 {

// Registers a class for one of the program's windows, with the application icon and the arrow
// cursor; true when it is registered, now or before.
bool RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure);

// The window procedure of a class whose windows each stand for one object of TWindow, given to
// CreateWindowEx as its creation parameter: the object learns its handle at WM_NCCREATE and
// lets go of it at WM_NCDESTROY, the last message; every message between goes to its
// HandleMessage. TWindow befriends this function.
template <typename TWindow>
LRESULT CALLBACK DispatchToObject(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<TWindow*>(PointerFromInteger<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Handle = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = PointerFromInteger<TWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The default handling, freeing what Windows keeps for the window, still needs the
        // handle; the object no longer does.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->Handle = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

}  // namespace krt40
