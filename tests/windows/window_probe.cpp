// SPDX-License-Identifier: MIT
// Reports what Windows itself says about the running krt40-ip window, for the window tests:
//   window_probe window   client area on the screen, the button's state, the fields' texts,
//                         the focused control
//   window_probe dialog   the dialog open over it: caption, text, icon, buttons, focus, place
// One "key=value" line each, UTF-8; exit 1 when there is no such window.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/form_description.h"
#include "app/win32/main_window.h"
#include "app/win32/wide_text.h"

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
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<std::uint32_t> pixels;
    if (bitmap != nullptr) {
        const HGDIOBJ previous = ::SelectObject(dc, bitmap);
        draw(dc);
        ::GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        pixels.assign(first, first + static_cast<std::size_t>(width) * height);
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// Wine gives each process handles of its own for the system's icons, so the icon is compared
// by what the screen shows: the question icon, at the control's size, on the dialog's face colour.
bool ShowsQuestionIcon(HWND iconControl) {
    RECT place{};
    ::GetWindowRect(iconControl, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    const auto shown = Capture(width, height, [&](HDC dc) {
        const HDC screen = ::GetDC(nullptr);
        ::BitBlt(dc, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
        ::ReleaseDC(nullptr, screen);
    });
    const auto question = Capture(width, height, [&](HDC dc) {
        const RECT all{0, 0, width, height};
        ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_3DFACE));
        ::DrawIconEx(dc, 0, 0, ::LoadIconW(nullptr, IDI_QUESTION), width, height, 0, nullptr,
                     DI_NORMAL);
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
        } else if (name == "TxtIP" || name == "TxtNewIP") {
            Print(name, TextOf(child));
        }
    }
    Print("focus", ControlName(FocusOf(main)));
    return 0;
}

int ReportDialog(HWND main) {
    HWND dialog = nullptr;
    while ((dialog = ::FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
        if (::IsWindowVisible(dialog) && ::GetWindow(dialog, GW_OWNER) == main) {
            break;
        }
    }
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
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const HWND main = ::FindWindowW(TMainWindow::ClassName, nullptr);
    if (main == nullptr) {
        Print("window", "none");
        return 1;
    }
    const std::wstring_view what = argc > 1 ? argv[1] : L"window";
    return what == L"dialog" ? ReportDialog(main) : ReportWindow(main);
}
