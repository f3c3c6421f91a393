// SPDX-License-Identifier: MIT
// The Win32 window, the program's one form.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "app/core/resolved_form.h"
#include "app/win32/application_window.h"
#include "app/win32/form_builder.h"
#include "app/win32/gdi_handles.h"
#include "app/win32/window_class.h"
#include "command/window_command.h"
#include "platform/sockets/sockets.h"

namespace krt40 {

// The one window, built from the form description and fitted to the screen's density: the
// banner, the model name, the two address fields and the Set button.
class TMainWindow {
public:
    static constexpr wchar_t ClassName[] = L"Krt40MainWindow";
    // Each control's id: this plus its index among the form description's controls; above the
    // dialog ids (IDOK, IDCANCEL...) that IsDialogMessage sends.
    static constexpr int FirstControlId = 100;

    // Registers the window class and creates the window, hidden, owned by the application's
    // taskbar entry; nothing when Windows refuses.
    static std::unique_ptr<TMainWindow> Create(HINSTANCE instance, TApplicationWindow& owner,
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

    TMainWindow(HINSTANCE instance, TApplicationWindow& owner, TSocketsLayer& sockets);

    template <typename TWindow>
    friend LRESULT CALLBACK DispatchToObject(HWND, UINT, WPARAM, LPARAM);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnCreate();
    void OnPaint();
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    void OnCommand(HWND control, WORD code);
    void OnActivate(bool active);
    bool OnSysCommand(WPARAM command);
    void OnClose();

    void SetButtonEnabled(bool enabled);
    void KeepDefaultFrame();
    // Gives a control the focus as the keyboard would: a field with its whole text selected.
    void FocusControl(HWND control);
    void RestoreFocus(TControlRole role);
    std::optional<TControlRole> FocusedControl() const;

    HINSTANCE Instance;
    TApplicationWindow& Owner;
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
    // Whether that control was given back by the command, whose field takes the next key whole;
    // otherwise the activation keeps the field's caret and selection.
    bool SelectOnActivation = false;
    TWindowCommand Command;
};

}  // namespace krt40
