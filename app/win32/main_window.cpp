// SPDX-License-Identifier: MIT
#include "app/win32/main_window.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/core/set_address_command.h"
#include "app/win32/application_title.h"
#include "app/win32/message_dialogs.h"
#include "app/win32/message_loop.h"
#include "app/win32/wide_text.h"

namespace krt40 {
namespace {

// A fixed single frame with the system menu, minimise and close; no maximise, no resizing.
constexpr DWORD WindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

COLORREF ToColorRef(TColor color) {
    return RGB(color.Red, color.Green, color.Blue);
}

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

int ScreenDensity() {
    const TScreenDC screen;
    return ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

// The height of "0" in the font, as the font itself measures it.
int TextHeightOf(HFONT font) {
    const TScreenDC screen;
    const TSelection selected(screen.Get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(screen.Get(), L"0", 1, &size);
    return size.cy;
}

}  // namespace

// What the set-address command uses of the window: the two texts, the button, the dialogs, and
// a wait that keeps the window alive.
class TMainWindow::TWindowUi final : public TSetAddressUi {
public:
    explicit TWindowUi(TMainWindow& window) : Window(window) {}

    void SetButtonEnabled(bool enabled) override { Window.SetButtonEnabled(enabled); }
    std::string NewAddressText() override { return Utf8FromWide(WindowText(Window.TxtNewIP)); }
    std::string DeviceAddressText() override { return Utf8FromWide(WindowText(Window.TxtIP)); }
    bool Confirm(const std::string& question) override {
        return ConfirmDialog(Window.Handle, WideFromUtf8(question));
    }
    void ShowMessage(const std::string& message) override {
        // The application is ending: the box would be closed at once, so it is not shown.
        if (!Window.Command.Closing()) {
            MessageDialog(Window.Handle, WideFromUtf8(ApplicationTitle()), WideFromUtf8(message));
        }
    }
    void WaitBeforePoll() override {
        WaitDispatchingMessages(
            PollInterval, [this](MSG& message) { return Window.PreTranslateMessage(message); });
    }

private:
    TMainWindow& Window;
};

TMainWindow::TMainWindow(HINSTANCE instance, TSocketsLayer& sockets)
    : Instance(instance), Sockets(sockets), Form(MainFormDescription()) {}

std::unique_ptr<TMainWindow> TMainWindow::Create(HINSTANCE instance, TSocketsLayer& sockets) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TMainWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(
        ::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                     ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = ClassName;
    if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    std::unique_ptr<TMainWindow> window(new TMainWindow(instance, sockets));
    // The size is set once the form is fitted, in WM_CREATE.
    const HWND handle = ::CreateWindowExW(0, ClassName, WideFromUtf8(window->Form.Caption).c_str(),
                                          WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                          CW_USEDEFAULT, nullptr, nullptr, instance, window.get());
    if (handle == nullptr) {
        return nullptr;
    }
    return window;
}

TMainWindow::~TMainWindow() {
    if (Handle != nullptr) {
        ::DestroyWindow(Handle);
    }
}

void TMainWindow::Show(int showCommand) {
    ::ShowWindow(Handle, showCommand);
    ::UpdateWindow(Handle);
    ::SetFocus(ButtonSet);
}

LRESULT CALLBACK TMainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Handle = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TMainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The last message: the object lets go of the handle, which the default handling,
        // freeing what Windows keeps for the window, still needs.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->Handle = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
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
            return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_DESTROY:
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

    const TFittedForm fitted = FitForm(Form, ScreenDensity(), [this](int fontHeight) {
        const TFont font = CreateFont(Form.Font, fontHeight);
        return TextHeightOf(font.get());
    });
    RECT frame{0, 0, fitted.ClientWidth, fitted.ClientHeight};
    ::AdjustWindowRectEx(&frame, WindowStyle, FALSE, 0);
    ::SetWindowPos(Handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CreateControls(fitted);
    ButtonSet = ControlNamed("ButtonSet");
    TxtIP = ControlNamed("TxtIP");
    TxtNewIP = ControlNamed("TxtNewIP");
    FocusToRestore = ButtonSet;
}

// Windows' tab order is the order of creation, so the controls in the tab order come first;
// the picture is no window of its own but the client area's background.
void TMainWindow::CreateControls(const TFittedForm& fitted) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < Form.Controls.size(); ++i) {
        if (Form.Controls[i].Kind != TControlKind::Image) {
            order.push_back(i);
        }
    }
    std::ranges::stable_sort(order, {}, [this](std::size_t i) {
        return Form.Controls[i].TabOrder.value_or(static_cast<int>(Form.Controls.size()));
    });
    const HFONT formFont = Fonts.emplace_back(CreateFont(Form.Font, fitted.FontHeight)).get();
    for (const std::size_t i : order) {
        const TControlDescription& description = Form.Controls[i];
        const TBounds& b = fitted.Controls[i].Bounds;
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE | (description.TabStop ? WS_TABSTOP : 0);
        DWORD extendedStyle = 0;
        if (description.Kind == TControlKind::Button) {
            className = L"BUTTON";
            style |= description.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        } else if (description.Kind == TControlKind::Edit) {
            className = L"EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL;
            extendedStyle = WS_EX_CLIENTEDGE;
        } else {
            style |= SS_LEFT | SS_NOPREFIX;
        }
        const HWND control = ::CreateWindowExW(
            extendedStyle, className, WideFromUtf8(description.Text).c_str(), style, b.Left, b.Top,
            b.Width, b.Height, Handle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + i)), Instance, nullptr);
        const HFONT font =
            description.Font
                ? Fonts.emplace_back(CreateFont(*description.Font, fitted.Controls[i].FontHeight))
                      .get()
                : formFont;
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (description.Kind == TControlKind::Edit) {
            // The fields take any text; the command reads it as it stands.
            ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        }
        if (description.AutoSize) {
            SizeToText(control, font);
        }
        TControl& added = Controls.emplace_back(&description, control);
        if (!description.ParentColor) {
            added.OwnBackground.reset(::CreateSolidBrush(ToColorRef(description.OwnColor)));
        }
    }
}

TFont TMainWindow::CreateFont(const TFontDescription& font, int height) const {
    return TFont(::CreateFontW(height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                               FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               WideFromUtf8(font.Face).c_str()));
}

// A label keeps its place and takes the size of its text in its font.
void TMainWindow::SizeToText(HWND control, HFONT font) const {
    const std::wstring text = WindowText(control);
    const TScreenDC screen;
    const TSelection selected(screen.Get(), font);
    RECT extent{};
    ::DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &extent,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SetWindowPos(control, nullptr, 0, 0, extent.right, extent.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const TMainWindow::TControl* TMainWindow::Find(HWND window) const {
    const auto found = std::ranges::find(Controls, window, &TControl::Window);
    return found != Controls.end() ? &*found : nullptr;
}

HWND TMainWindow::ControlNamed(std::string_view name) const {
    const auto found = std::ranges::find_if(
        Controls, [name](const TControl& control) { return control.Description->Name == name; });
    return found != Controls.end() ? found->Window : nullptr;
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

// Labels and static texts are opaque: their text over their background colour, in their font's
// colour.
LRESULT TMainWindow::OnCtlColorStatic(HDC dc, HWND window) {
    const TControl* control = Find(window);
    if (control == nullptr) {
        return ::DefWindowProcW(Handle, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                reinterpret_cast<LPARAM>(window));
    }
    const TControlDescription& description = *control->Description;
    const std::optional<TColor> textColor =
        description.Font ? description.Font->Color : Form.Font.Color;
    ::SetTextColor(dc, textColor ? ToColorRef(*textColor) : ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, ToColorRef(description.ParentColor ? Form.Color : description.OwnColor));
    ::SetBkMode(dc, OPAQUE);
    const HBRUSH background =
        control->OwnBackground ? control->OwnBackground.get() : FormBrush.get();
    return reinterpret_cast<LRESULT>(background);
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
        if (focus != nullptr && ::IsChild(Handle, focus)) {
            FocusToRestore = focus;
        }
        return;
    }
    HWND target = FocusToRestore;
    if (target == nullptr || !::IsWindowEnabled(target)) {
        target = ::GetNextDlgTabItem(Handle, nullptr, FALSE);
    }
    ::SetFocus(target != nullptr ? target : Handle);
}

// A close during the command is recorded and carried out once the command has finished.
void TMainWindow::OnClose() {
    if (Command.MayClose()) {
        ::DestroyWindow(Handle);
    }
}

bool TMainWindow::PreTranslateMessage(MSG& message) {
    if (Handle == nullptr || (message.hwnd != Handle && !::IsChild(Handle, message.hwnd))) {
        return false;
    }
    // The default-button mechanism would press the button for Shift+Enter and Ctrl+Enter too.
    // Alt+Enter comes as WM_SYSKEYDOWN and goes on: taken here, the Alt key's release would
    // look like Alt pressed alone and open the system menu.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        if (!ModifierHeld() && ::IsWindowEnabled(ButtonSet)) {
            ButtonSetClick();
        }
        return true;
    }
    return ::IsDialogMessageW(Handle, &message) != FALSE;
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
