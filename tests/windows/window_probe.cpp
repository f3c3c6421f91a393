// SPDX-License-Identifier: MIT
// Reports what Windows itself says about the running krt40-ip window, for the window tests:
//   window_probe window    client area on the screen, the button's state and default frame,
//                          the fields' texts, the focused control and its selection
//   window_probe dialog    the dialog open over it: caption, text, icon, buttons, focus, place
//   window_probe taskbar   the program's top-level windows by the taskbar's rule: those that
//                          are visible and unowned and no tool windows, or app windows
//   window_probe shell    how many entries Wine's shell taskbar shows (on a desktop of
//                          explorer's)
//   window_probe post WHAT posts what the title bar, the taskbar or another program sends:
//                          minimize (to the window), restore and close-entry (to the taskbar
//                          entry), activate-entry (the entry brought to the foreground),
//                          close (WM_CLOSE to the window), close-all (WM_CLOSE to every
//                          top-level window of the process, as taskkill without /F does; both
//                          sent, so that the probe returns once they are handled),
//                          close-dialog (the title bar's close of the dialog open over it)
// One "key=value" line each, UTF-8, and "end=" with the exit code last; exit 1 when there is no
// such window.
//   window_probe fit       opens the window's own confirmation with the longest question and
//                          its message box with each message the command can show, here in
//                          this process, and measures each text control against its text in
//                          the font and with the flags that the control draws with: an "ask="
//                          line with the text, then a "fit=" line, per dialog.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/form_description.h"
#include "app/win32/gdi_handles.h"
#include "app/win32/main_window.h"
#include "app/win32/message_dialogs.h"
#include "command/set_address_command.h"
#include "protocol/ipv4_address.h"
#include "protocol/messages.h"
#include "text/wide_text.h"

namespace {

using krt40::TMainWindow;

void Print(std::string_view key, const std::string& value) {
    std::printf("%.*s=%s\n", static_cast<int>(key.size()), key.data(), value.c_str());
}

std::string TextOf(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                          SMTO_ABORTIFHUNG, 2000, &copied);
    return krt40::Utf8FromWide(text);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

std::string ControlName(HWND control) {
    const int index = ::GetDlgCtrlID(control) - TMainWindow::FirstControlId;
    const auto& controls = krt40::MainFormDescription().Controls;
    if (control == nullptr || index < 0 || index >= static_cast<int>(controls.size())) {
        return control == nullptr ? "none" : "other";
    }
    return std::string(controls[static_cast<std::size_t>(index)].Name);
}

// Width x height pixels as the drawing leaves them.
std::vector<std::uint32_t> Capture(int width, int height, const std::function<void(HDC)>& draw) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const krt40::TWindowDC screen(nullptr);
    const krt40::TMemoryDC dc(screen.Get());
    const krt40::TBitmap bitmap(
        ::CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap == nullptr) {
        return {};
    }
    const krt40::TSelection selected(dc.Get(), bitmap.get());
    draw(dc.Get());
    ::GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    return {first, first + static_cast<std::size_t>(width) * height};
}

// Wine gives each process handles of its own for the system's icons, so the icon is compared
// by what the screen shows: the question icon, at the control's size, on the dialog's face colour.
bool ShowsQuestionIcon(HWND iconControl) {
    RECT place{};
    ::GetWindowRect(iconControl, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    const auto shown = Capture(width, height, [&](HDC dc) {
        const krt40::TWindowDC screen(nullptr);
        ::BitBlt(dc, 0, 0, width, height, screen.Get(), place.left, place.top, SRCCOPY);
    });
    const auto question = Capture(width, height, [&](HDC dc) {
        const RECT all{0, 0, width, height};
        ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_3DFACE));
        ::DrawIconEx(dc, 0, 0,
                     static_cast<HICON>(
                         ::LoadImageW(nullptr, IDI_QUESTION, IMAGE_ICON, width, height, LR_SHARED)),
                     width, height, 0, nullptr, DI_NORMAL);
    });
    return shown == question;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

bool IsEdit(HWND window) {
    return ClassOf(window) == L"Edit";
}

int ReportWindow(HWND main) {
    RECT client{};
    ::GetClientRect(main, &client);
    POINT origin{0, 0};
    ::ClientToScreen(main, &origin);
    Print("client", std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
                        std::to_string(client.right) + " " + std::to_string(client.bottom));
    Print("enabled", ::IsWindowEnabled(main) ? "yes" : "no");
    for (const HWND child : Children(main)) {
        const std::string name = ControlName(child);
        if (name == "ButtonSet") {
            Print("button", ::IsWindowEnabled(child) ? "enabled" : "disabled");
            const LONG style = ::GetWindowLongW(child, GWL_STYLE);
            Print("default", (style & 0x0F) == BS_DEFPUSHBUTTON ? "yes" : "no");
        } else if (name == "TxtIP" || name == "TxtNewIP") {
            Print(name, TextOf(child));
        }
    }
    const HWND focus = FocusOf(main);
    Print("focus", ControlName(focus));
    if (focus != nullptr && IsEdit(focus)) {
        DWORD_PTR selection = 0;
        ::SendMessageTimeoutW(focus, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &selection);
        Print("selection", std::to_string(LOWORD(selection)) + " " +
                               std::to_string(HIWORD(selection)) + " of " +
                               std::to_string(krt40::WideFromUtf8(TextOf(focus)).size()));
    }
    return 0;
}

// The taskbar shows a button for each visible top-level window that is unowned and no tool
// window, or that asks for one with WS_EX_APPWINDOW.
bool HasTaskbarEntry(HWND window) {
    const LONG extended = ::GetWindowLongW(window, GWL_EXSTYLE);
    if (!::IsWindowVisible(window)) {
        return false;
    }
    return (extended & WS_EX_APPWINDOW) != 0 ||
           (::GetWindow(window, GW_OWNER) == nullptr && (extended & WS_EX_TOOLWINDOW) == 0);
}

std::vector<HWND> WindowsOfProcess(DWORD process) {
    struct TSearch {
        DWORD Process;
        std::vector<HWND> Found;
    } search{process, {}};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<TSearch*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == search->Process) {
                search->Found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND TaskbarEntryOf(HWND main) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(main, &process);
    for (const HWND window : WindowsOfProcess(process)) {
        if (HasTaskbarEntry(window)) {
            return window;
        }
    }
    return nullptr;
}

int ReportTaskbar(HWND main) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(main, &process);
    int entries = 0;
    for (const HWND window : WindowsOfProcess(process)) {
        if (HasTaskbarEntry(window)) {
            ++entries;
        }
    }
    Print("entries", std::to_string(entries));
    const HWND entry = TaskbarEntryOf(main);
    if (entry == nullptr) {
        return 0;
    }
    RECT place{};
    ::GetWindowRect(entry, &place);
    Print("entry", TextOf(entry));
    Print("entry_is_window", entry == main ? "yes" : "no");
    Print("entry_size", std::to_string(place.right - place.left) + " " +
                            std::to_string(place.bottom - place.top));
    Print("entry_minimized", ::IsIconic(entry) ? "yes" : "no");
    Print("window_owner", ::GetWindow(main, GW_OWNER) == entry ? "entry" : "other");
    Print("window_visible", ::IsWindowVisible(main) ? "yes" : "no");
    Print("window_minimized", ::IsIconic(main) ? "yes" : "no");
    const HWND active = ::GetForegroundWindow();
    Print("active", active == main                          ? "window"
                    : active == entry                       ? "entry"
                    : ::GetWindow(active, GW_OWNER) == main ? "dialog"
                                                            : "other");
    return 0;
}

int ReportShellTaskbar() {
    const HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (tray == nullptr) {
        Print("shell", "none");
        return 1;
    }
    // One owner-drawn button for each entry, its id the handle of the window it stands for,
    // drawn with that window's caption; the start button, id 0, besides.
    int entries = 0;
    std::string captions;
    for (const HWND child : Children(tray)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        const int id = ::GetDlgCtrlID(child);
        if (ClassOf(child) == L"Button" && ::IsWindowVisible(child) &&
            (style & BS_TYPEMASK) == BS_OWNERDRAW && id != 0) {
            ++entries;
            if (!captions.empty()) {
                captions += '|';
            }
            captions += TextOf(reinterpret_cast<HWND>(static_cast<INT_PTR>(id)));
        }
    }
    Print("buttons", std::to_string(entries));
    Print("captions", captions);
    return 0;
}

// Sent rather than posted, so that the probe returns once the window has handled it.
bool Deliver(HWND window, UINT message, WPARAM wParam) {
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, 5000, &result) == 0 &&
        ::IsWindow(window)) {
        Print("post", "unanswered");
        return false;
    }
    return true;
}

// The visible dialog that the window owns, or nullptr.
HWND DialogOf(HWND main) {
    HWND dialog = nullptr;
    while ((dialog = ::FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
        if (::IsWindowVisible(dialog) && ::GetWindow(dialog, GW_OWNER) == main) {
            return dialog;
        }
    }
    return nullptr;
}

int Post(HWND main, std::wstring_view what) {
    const HWND entry = TaskbarEntryOf(main);
    if (what == L"minimize") {
        ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (what == L"restore" && entry != nullptr) {
        ::PostMessageW(entry, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (what == L"activate-entry" && entry != nullptr) {
        // What a click on the entry or Alt+Tab to it does.
        ::SetForegroundWindow(entry);
    } else if (what == L"close-entry" && entry != nullptr) {
        ::PostMessageW(entry, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (what == L"close") {
        if (!Deliver(main, WM_CLOSE, 0)) {
            return 1;
        }
    } else if (what == L"close-all") {
        DWORD process = 0;
        ::GetWindowThreadProcessId(main, &process);
        for (const HWND window : WindowsOfProcess(process)) {
            if (!Deliver(window, WM_CLOSE, 0)) {
                return 1;
            }
        }
    } else if (what == L"close-dialog" && DialogOf(main) != nullptr) {
        ::PostMessageW(DialogOf(main), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        Print("post", "unknown");
        return 1;
    }
    Print("post", "done");
    return 0;
}

int ReportDialog(HWND main) {
    const HWND dialog = DialogOf(main);
    if (dialog == nullptr) {
        Print("dialog", "none");
        return 1;
    }
    Print("caption", TextOf(dialog));
    std::string icon = "none";
    std::string text;
    std::string buttons;
    std::string defaultButton = "none";
    std::vector<std::pair<LONG, HWND>> ordered;
    for (const HWND child : Children(dialog)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (ClassOf(child) == L"Button") {
            RECT place{};
            ::GetWindowRect(child, &place);
            ordered.emplace_back(place.left, child);
            if ((style & 0x0F) == BS_DEFPUSHBUTTON) {
                defaultButton = TextOf(child);
            }
        } else if ((style & SS_TYPEMASK) == SS_ICON) {
            icon = ShowsQuestionIcon(child) ? "question" : "other";
            RECT place{};
            ::GetWindowRect(child, &place);
            Print("icon_size", std::to_string(place.right - place.left) + " " +
                                   std::to_string(place.bottom - place.top));
        } else {
            text = TextOf(child);
        }
    }
    std::ranges::sort(ordered);
    for (const auto& [left, button] : ordered) {
        if (!buttons.empty()) {
            buttons += '|';
        }
        buttons += TextOf(button);
    }
    Print("text", text);
    Print("icon", icon);
    Print("buttons", buttons);
    Print("default", defaultButton);
    const HWND focus = FocusOf(dialog);
    Print("focus", focus != nullptr ? TextOf(focus) : "none");
    RECT place{};
    ::GetWindowRect(dialog, &place);
    Print("centre", std::to_string((place.left + place.right) / 2) + " " +
                        std::to_string((place.top + place.bottom) / 2));
    Print("screen", std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + " " +
                        std::to_string(::GetSystemMetrics(SM_CYSCREEN)));
    Print("owner", ::IsWindowEnabled(main) ? "enabled" : "disabled");
    // The caption in the title bar's font, with the close button and a frame on either side.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const krt40::TFont captionFont(::CreateFontIndirectW(&metrics.lfCaptionFont));
    const krt40::TWindowDC screen(nullptr);
    const krt40::TSelection selected(screen.Get(), captionFont.get());
    const std::wstring caption = krt40::WideFromUtf8(TextOf(dialog));
    RECT extent{};
    ::DrawTextW(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &extent,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int needed =
        extent.right + ::GetSystemMetrics(SM_CXSIZE) + 4 * ::GetSystemMetrics(SM_CXFRAME);
    Print("caption_room",
          std::to_string(needed) + " of " + std::to_string(place.right - place.left));
    return 0;
}

// What the static control draws its text with, by its style.
UINT DrawFlagsOf(LONG style) {
    UINT flags = DT_EXPANDTABS | DT_WORDBREAK;
    if ((style & SS_NOPREFIX) != 0) {
        flags |= DT_NOPREFIX;
    }
    if ((style & SS_TYPEMASK) == SS_CENTER) {
        flags |= DT_CENTER;
    } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
        flags |= DT_RIGHT;
    }
    return flags;
}

// The text control of the dialog open in this thread, measured in its own font and with its own
// flags within its own width: its text fits when that takes no more room than the control has.
bool MeasureOpenDialog(const char* kind) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            if (ClassOf(window) == L"#32770" && ::IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) {
        return false;
    }
    for (const HWND child : Children(dialog)) {
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if (ClassOf(child) != L"Static" || (style & SS_TYPEMASK) == SS_ICON) {
            continue;
        }
        const std::wstring text = krt40::WideFromUtf8(TextOf(child));
        RECT client{};
        ::GetClientRect(child, &client);
        const krt40::TWindowDC dc(child);
        const krt40::TSelection selected(
            dc.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(child, WM_GETFONT, 0, 0)));
        RECT needed{0, 0, client.right, 0};
        ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &needed,
                    DrawFlagsOf(style) | DT_CALCRECT);
        // The same text on one line, whatever the width: how wide it is unbroken.
        RECT unbroken{0, 0, 0, 0};
        ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &unbroken,
                    (DrawFlagsOf(style) & ~DT_WORDBREAK) | DT_SINGLELINE | DT_CALCRECT);
        Print("fit",
              std::string(kind) + " text=" + std::to_string(unbroken.right) + "x" +
                  std::to_string(needed.bottom) + " control=" + std::to_string(client.right) + "x" +
                  std::to_string(client.bottom) + " wrapped=" + std::to_string(needed.right) + "x" +
                  std::to_string(needed.bottom) + " for " + krt40::Utf8FromWide(text));
    }
    ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

const char* Measuring = "";

// Until the dialog has been shown and measured.
void CALLBACK MeasureOnTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    if (MeasureOpenDialog(Measuring)) {
        ::KillTimer(nullptr, timer);
    }
}

// The longest question first, then every message the command can show, the send failure's with
// the longest number.
std::vector<std::string> FitTexts() {
    std::vector<std::string> texts{
        krt40::ComposeQuestion(krt40::TIPv4Address::FromBytes({255, 255, 255, 255}))};
    for (const std::string_view message :
         {krt40::MsgSocketsStartup, krt40::MsgSocketCreate, krt40::MsgBroadcast, krt40::MsgBind,
          krt40::MsgDeviceAddress, krt40::MsgRefused, krt40::MsgNoReply}) {
        texts.emplace_back(message);
    }
    texts.push_back(std::string(krt40::MsgSendPrefix) +
                    std::to_string(std::numeric_limits<int>::min()));
    return texts;
}

int ReportFit() {
    const std::vector<std::string> texts = FitTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Measuring = i == 0 ? "confirmation" : "message";
        Print("ask", texts[i]);
        std::fflush(stdout);
        ::SetTimer(nullptr, 0, 100, &MeasureOnTimer);
        const std::string& text = texts[i];
        if (i == 0) {
            krt40::ConfirmDialog(nullptr, text);
        } else {
            krt40::MessageDialog(nullptr, text);
        }
    }
    return 0;
}

int Run(int argc, wchar_t** argv) {
    const std::wstring_view what = argc > 1 ? argv[1] : L"window";
    if (what == L"fit") {
        return ReportFit();
    }
    if (what == L"shell") {
        return ReportShellTaskbar();
    }
    const HWND main = ::FindWindowW(TMainWindow::ClassName, nullptr);
    if (main == nullptr) {
        Print("window", "none");
        return 1;
    }
    if (what == L"dialog") {
        return ReportDialog(main);
    }
    if (what == L"taskbar") {
        return ReportTaskbar(main);
    }
    if (what == L"post" && argc > 2) {
        return Post(main, argv[2]);
    }
    return ReportWindow(main);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // As the window itself is (its manifest): sizes in the screen's pixels.
    ::SetProcessDPIAware();
    const int code = Run(argc, argv);
    Print("end", std::to_string(code));
    std::fflush(stdout);
    return code;
}
