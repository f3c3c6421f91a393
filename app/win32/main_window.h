// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <memory>

#include "app/core/resolved_form.h"
#include "app/core/window_command.h"
#include "app/win32/form_builder.h"
#include "app/win32/gdi_handles.h"
#include "platform/sockets.h"

namespace krt40 {

// The one window, built from the form description and fitted to the screen's density: the
// banner, the model name, the two address fields and the Set button.
class TMainWindow {
public:
    static constexpr wchar_t ClassName[] = L"Krt40MainWindow";
    // Each control's id: this plus its index among the form description's controls; above the
    // dialog ids (IDOK, IDCANCEL...) that IsDialogMessage sends.
    static constexpr int FirstControlId = 100;

    // Registers the window class and creates the window, hidden; nothing when Windows refuses.
    static std::unique_ptr<TMainWindow> Create(HINSTANCE instance,
                                               TSocketsLayer& sockets = SystemSockets());
    ~TMainWindow();
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    void Show(int showCommand);
    // The window's keyboard interface, before a message is dispatched: Enter without Shift,
    // Ctrl or Alt runs the command; Tab, Space and the rest as in a dialog.
    bool PreTranslateMessage(MSG& message);

    // The set-address command, run by the Set button and by Enter.
    void ButtonSetClick();

private:
    class TWindowUi;

    TMainWindow(HINSTANCE instance, TSocketsLayer& sockets);

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnCreate();
    void OnPaint();
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    void OnCommand(HWND control, WORD code);
    void OnActivate(bool active);
    void OnClose();

    void SetButtonEnabled(bool enabled);

    HINSTANCE Instance;
    TSocketsLayer& Sockets;
    TResolvedForm Form;
    TFormControls Controls;
    TBitmap Banner;
    TBrush FormBrush;
    HWND Handle = nullptr;
    HWND ButtonSet = nullptr;
    HWND TxtIP = nullptr;
    HWND TxtNewIP = nullptr;
    // The control that had the focus when the window was last deactivated.
    HWND FocusToRestore = nullptr;
    TWindowCommand Command;
};

}  // namespace krt40
