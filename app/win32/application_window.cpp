// SPDX-License-Identifier: MIT
#include "app/win32/application_window.h"

#include "app/win32/window_class.h"

namespace krt40 {
namespace {

// A caption for the taskbar and Alt+Tab, the system menu and a minimised state; as a pop-up
// it takes no default size and no frame that would give it one.
constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

std::unique_ptr<TApplicationWindow> TApplicationWindow::Create(HINSTANCE instance,
                                                               const std::wstring& title) {
    if (!RegisterWindowClass(instance, ClassName, &DispatchToObject<TApplicationWindow>)) {
        return nullptr;
    }
    std::unique_ptr<TApplicationWindow> window(new TApplicationWindow());
    // No size, in the middle of the screen, where a restore from the taskbar animates from.
    const HWND handle = ::CreateWindowExW(
        0, ClassName, title.c_str(), WindowStyle, ::GetSystemMetrics(SM_CXSCREEN) / 2,
        ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance, window.get());
    if (handle == nullptr) {
        return nullptr;
    }
    ::ShowWindow(handle, SW_SHOWNOACTIVATE);
    return window;
}

TApplicationWindow::~TApplicationWindow() {
    if (Handle != nullptr) {
        ::DestroyWindow(Handle);
    }
}

void TApplicationWindow::Minimize() {
    ::ShowWindow(Handle, SW_MINIMIZE);
}

LRESULT TApplicationWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // Close on the taskbar entry: the main window decides, as for its own close.
            if (Main != nullptr) {
                ::SendMessageW(Main, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                OnActivate();
            }
            return 0;
        case WM_SIZE:
            OnSize(wParam);
            return 0;
        default:
            return ::DefWindowProcW(Handle, message, wParam, lParam);
    }
}

// The entry has nothing to show: the main window, or the dialog open over it, takes the
// activation.
void TApplicationWindow::OnActivate() {
    if (Main == nullptr || ::IsWindowVisible(Main) == FALSE) {
        return;
    }
    const HWND popup = ::GetLastActivePopup(Main);
    ::SetActiveWindow(popup != nullptr && ::IsWindowEnabled(popup) != FALSE ? popup : Main);
}

// Windows hides owned windows with a minimised owner and shows them again on restore; done
// here too, for the overlapped main window on every system.
void TApplicationWindow::OnSize(WPARAM kind) {
    if (Main == nullptr) {
        return;
    }
    if (kind == SIZE_MINIMIZED) {
        ::ShowWindow(Main, SW_HIDE);
    } else if (kind == SIZE_RESTORED && ::IsWindowVisible(Main) == FALSE) {
        ::ShowWindow(Main, SW_SHOW);
        OnActivate();
    }
}

}  // namespace krt40
