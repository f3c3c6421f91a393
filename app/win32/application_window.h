// SPDX-License-Identifier: MIT
// The Win32 program's taskbar entry, an owner window of its own.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/win32/window_class.h"

namespace krt40 {

// The program's one taskbar entry: a window of no size, captioned with the application title
// and showing the application icon, that owns the main window. Owned, the main window has no
// entry of its own; minimising it minimises this window, which hides it, and restoring this
// window from the taskbar shows it again. Activating the entry activates the main window, or
// the dialog open over it; Close on the entry closes the main window, by the main window's
// rules.
class TApplicationWindow {
public:
    static constexpr wchar_t ClassName[] = L"Krt40Application";

    // Registers the window class and creates the window, shown; nothing when Windows refuses.
    static std::unique_ptr<TApplicationWindow> Create(HINSTANCE instance,
                                                      const std::wstring& title);
    ~TApplicationWindow();
    TApplicationWindow(const TApplicationWindow&) = delete;
    TApplicationWindow& operator=(const TApplicationWindow&) = delete;

    HWND Get() const { return Handle; }
    // The window that the entry stands for.
    void SetMainWindow(HWND main) { Main = main; }
    // Minimises the entry, which hides the main window with it.
    void Minimize();

private:
    TApplicationWindow() = default;

    template <typename TWindow>
    friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnActivate();
    void OnSize(WPARAM kind);

    HWND Handle = nullptr;
    HWND Main = nullptr;
};

}  // namespace krt40
