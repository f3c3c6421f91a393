// SPDX-License-Identifier: MIT
#include "app/win32/main_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/core/text_fitting.h"
#include "app/win32/color_ref.h"
#include "app/win32/desktop_colors.h"
#include "app/win32/form_fitting.h"
#include "app/win32/message_dialogs.h"
#include "app/win32/message_loop.h"
#include "app/win32/pointer_from_integer.h"
#include "app/win32/window_class.h"
#include "command/set_address_command.h"
#include "text/wide_text.h"

namespace krt40 {
namespace {

// A fixed single frame with the system menu, minimise and close; no maximise, no resizing.
constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

bool ModifierHeld() {
    return ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 ||
           ::GetKeyState(VK_MENU) < 0;
}

}  // namespace

// What the set-address command uses of the window: the two texts, the button, the dialogs, and
// a wait that keeps the window alive.
class TMainWindow::TWindowUi final : public TCommandWindow {
public:
    explicit TWindowUi(TMainWindow& window) : Window(window) {}

    void SetButtonEnabled(bool enabled) override { Window.SetButtonEnabled(enabled); }
    std::string NewAddressText() override { return Utf8FromWide(WindowText(Window.TxtNewIP)); }
    std::string DeviceAddressText() override { return Utf8FromWide(WindowText(Window.TxtIP)); }
    bool Confirm(const std::string& question) override {
        return ConfirmDialog(Window.Handle, question);
    }
    void ShowMessage(const std::string& message) override { MessageDialog(Window.Handle, message); }
    void WaitBeforePoll() override {
        WaitDispatchingMessages(
            PollInterval, [this](MSG& message) { return Window.PreTranslateMessage(message); });
    }
    std::optional<TControlRole> FocusedControl() override { return Window.FocusedControl(); }
    void RestoreFocus(TControlRole control) override { Window.RestoreFocus(control); }
    void SetFieldsEditable(bool editable) override {
        for (const HWND field : {Window.TxtIP, Window.TxtNewIP}) {
            ::SendMessageW(field, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
        }
    }

private:
    TMainWindow& Window;
};

TMainWindow::TMainWindow(HINSTANCE instance, TApplicationWindow& owner, TSocketsLayer& sockets)
    : Instance(instance),
      Owner(owner),
      Sockets(sockets),
      Form(ResolveForm(MainFormDescription(), FitFormToDensity(MainFormDescription()),
                       DesktopColors())) {
    FitTextsToTheirRooms(Form, &TextWidth);
}

std::unique_ptr<TMainWindow> TMainWindow::Create(HINSTANCE instance, TApplicationWindow& owner,
                                                 TSocketsLayer& sockets) {
    if (!RegisterWindowClass(instance, ClassName, &DispatchToObject<TMainWindow>)) {
        return nullptr;
    }
    std::unique_ptr<TMainWindow> window(new TMainWindow(instance, owner, sockets));
    // The size is set once the form is fitted, in WM_CREATE.
    const HWND handle = ::CreateWindowExW(
        0, ClassName, WideFromUtf8(window->Form.Caption).c_str(), WindowStyle, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner.Get(), nullptr, instance, window.get());
    if (handle == nullptr) {
        return nullptr;
    }
    owner.SetMainWindow(handle);
    return window;
}

TMainWindow::~TMainWindow() {
    if (Handle != nullptr) {
        ::DestroyWindow(Handle);
    }
}

void TMainWindow::Show(int showCommand) {
    // Started minimised, the taskbar entry is minimised, not the window it stands for.
    const bool minimized = showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED ||
                           showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_FORCEMINIMIZE;
    ::ShowWindow(Handle, minimized ? SW_SHOWNORMAL : showCommand);
    ::UpdateWindow(Handle);
    ::SetFocus(ButtonSet);
    if (minimized) {
        Owner.Minimize();
    }
}

LRESULT TMainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_ERASEBKGND:
            // WM_PAINT fills the whole client area itself.
            return 1;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(PointerFromInteger<HDC>(wParam),
                                    PointerFromInteger<HWND>(lParam));
        case WM_COMMAND:
            OnCommand(PointerFromInteger<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_SYSCOMMAND:
            if (OnSysCommand(wParam)) {
                return 0;
            }
            return ::DefWindowProcW(Handle, message, wParam, lParam);
        case DM_GETDEFID:
            // As in a dialog: the button keeps its default frame wherever the focus is.
            return MAKELRESULT(::GetDlgCtrlID(ButtonSet), DC_HASDEFID);
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
            Owner.SetMainWindow(nullptr);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(Handle, message, wParam, lParam);
    }
}

void TMainWindow::OnCreate() {
    Banner.reset(static_cast<HBITMAP>(
        ::LoadImageW(Instance, L"BANNER", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    FormBrush.reset(::CreateSolidBrush(ToColorRef(Form.Color)));
    Controls = BuildForm(Handle, Form, FirstControlId);
    ButtonSet = Controls.Get(TControlRole::SetButton);
    TxtIP = Controls.Get(TControlRole::DeviceAddress);
    TxtNewIP = Controls.Get(TControlRole::NewAddress);
    FocusToRestore = ButtonSet;
}

// The window colour, then the banner at its own size from the top-left corner, cut off where
// the client area is smaller.
void TMainWindow::OnPaint() {
    const TPaint paint(Handle);
    RECT client{};
    ::GetClientRect(Handle, &client);
    ::FillRect(paint.Get(), &client, FormBrush.get());
    BITMAP picture{};
    if (Banner && ::GetObjectW(Banner.get(), sizeof(picture), &picture) != 0) {
        const TMemoryDC source(paint.Get());
        const TSelection selected(source.Get(), Banner.get());
        ::BitBlt(paint.Get(), 0, 0, std::min<LONG>(picture.bmWidth, client.right),
                 std::min<LONG>(picture.bmHeight, client.bottom), source.Get(), 0, 0, SRCCOPY);
    }
}

LRESULT TMainWindow::OnCtlColorStatic(HDC dc, HWND window) {
    if (const auto colored = Controls.ColorStatic(dc, window)) {
        return *colored;
    }
    return ::DefWindowProcW(Handle, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                            reinterpret_cast<LPARAM>(window));
}

void TMainWindow::OnCommand(HWND control, WORD code) {
    // IDOK and IDCANCEL, which IsDialogMessage sends for Enter and Esc, come from no control
    // and do nothing: Enter is handled before it, and the window has no cancel button.
    if (control == ButtonSet && code == BN_CLICKED) {
        ButtonSetClick();
    }
}

// A plain window forgets its focused control when it loses the activation; as a dialog does,
// it keeps it here and gives it back.
void TMainWindow::OnActivate(bool active) {
    if (!active) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(Handle, focus) != FALSE) {
            FocusToRestore = focus;
        }
        return;
    }
    HWND target = FocusToRestore;
    if (target == nullptr || ::IsWindowEnabled(target) == FALSE) {
        target = ::GetNextDlgTabItem(Handle, nullptr, FALSE);
    }
    if (std::exchange(SelectOnActivation, false)) {
        FocusControl(target != nullptr ? target : Handle);
    } else {
        ::SetFocus(target != nullptr ? target : Handle);
    }
}

// The window has no taskbar entry of its own: minimising it minimises the entry, which hides
// it until the entry is restored.
bool TMainWindow::OnSysCommand(WPARAM command) {
    if ((command & 0xFFF0) != SC_MINIMIZE) {
        return false;
    }
    Owner.Minimize();
    return true;
}

void TMainWindow::FocusControl(HWND control) {
    ::SetFocus(control);
    if (Controls.RoleOf(control) &&
        (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
        ::SendMessageW(control, EM_SETSEL, 0, -1);
    }
}

std::optional<TControlRole> TMainWindow::FocusedControl() const {
    const HWND focus = ::GetFocus();
    const bool inside = focus != nullptr && ::IsChild(Handle, focus) != FALSE;
    return Controls.RoleOf(inside ? focus : FocusToRestore);
}

// When the window is not active, the control gets the focus as the window is activated again.
void TMainWindow::RestoreFocus(TControlRole role) {
    FocusToRestore = Controls.Get(role);
    SelectOnActivation = ::GetActiveWindow() != Handle;
    if (!SelectOnActivation) {
        FocusControl(FocusToRestore);
    }
}

// A close during the command is recorded and carried out once the command has finished.
void TMainWindow::OnClose() {
    if (Command.RecordCloseRequest()) {
        ::DestroyWindow(Handle);
    }
}

bool TMainWindow::PreTranslateMessage(MSG& message) {
    if (Handle == nullptr || (message.hwnd != Handle && ::IsChild(Handle, message.hwnd) == FALSE)) {
        return false;
    }
    // The default-button mechanism would press the button for Shift+Enter and Ctrl+Enter too.
    // Alt+Enter comes as WM_SYSKEYDOWN and goes on: taken here, the Alt key's release would
    // look like Alt pressed alone and open the system menu.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        if (!ModifierHeld() && ::IsWindowEnabled(ButtonSet) != FALSE) {
            ButtonSetClick();
        }
        return true;
    }
    const bool handled = ::IsDialogMessageW(Handle, &message) != FALSE;
    if (handled) {
        KeepDefaultFrame();
    }
    return handled;
}

// The dialog manager takes the default frame from every button as the focus moves; Windows
// gives it back by DM_GETDEFID when the focus lands on no button, Wine does not. The one
// button keeps it here wherever the focus is.
void TMainWindow::KeepDefaultFrame() {
    if ((::GetWindowLongW(ButtonSet, GWL_STYLE) & BS_TYPEMASK) != BS_DEFPUSHBUTTON) {
        ::SendMessageW(ButtonSet, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

// A disabled window cannot hold the focus, and with the focus nowhere Tab does nothing: before
// the button is greyed, the focus moves on to the next control in the tab order.
void TMainWindow::SetButtonEnabled(bool enabled) {
    if (!enabled && ::GetFocus() == ButtonSet) {
        ::SetFocus(::GetNextDlgTabItem(Handle, ButtonSet, FALSE));
    }
    if (!enabled && FocusToRestore == ButtonSet) {
        FocusToRestore = ::GetNextDlgTabItem(Handle, ButtonSet, FALSE);
    }
    ::EnableWindow(ButtonSet, enabled ? TRUE : FALSE);
}

void TMainWindow::ButtonSetClick() {
    TWindowUi ui(*this);
    if (Command.Run(ui, Sockets)) {
        ::DestroyWindow(Handle);
    }
}

}  // namespace krt40
