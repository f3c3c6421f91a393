// SPDX-License-Identifier: MIT
#include "app/win32/message_dialogs.h"

#include <algorithm>
#include <vector>

#include "app/core/dialog_description.h"
#include "app/win32/application_title.h"
#include "app/win32/dialog_template.h"
#include "app/win32/gdi_handles.h"
#include "app/win32/pointer_from_integer.h"
#include "text/wide_text.h"

namespace krt40 {
namespace {

constexpr WORD IconId = 10;
constexpr WORD TextId = 11;
// The text control's style, and the flags that a static control of that style draws its text
// with: the text is measured with these, in the control's own font, so that it fits.
constexpr DWORD TextStyle = SS_LEFT | SS_NOPREFIX;
constexpr UINT TextDrawFlags = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX;

// The text's extent as its control draws it, broken into lines no wider than maxWidth.
RECT TextExtent(HWND control, const std::wstring& text, int maxWidth) {
    const TWindowDC dc(control);
    const TSelection selected(
        dc.Get(), PointerFromInteger<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT extent{0, 0, maxWidth, 0};
    ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent,
                TextDrawFlags | DT_CALCRECT);
    return extent;
}

WORD IdOf(TDialogAnswer answer) {
    switch (answer) {
        case TDialogAnswer::Yes:
            return IDYES;
        case TDialogAnswer::No:
            return IDNO;
        case TDialogAnswer::Ok:
            break;
    }
    return IDOK;
}

TDialogAnswer AnswerOf(WORD id) {
    switch (id) {
        case IDYES:
            return TDialogAnswer::Yes;
        case IDNO:
            return TDialogAnswer::No;
        default:
            return TDialogAnswer::Ok;
    }
}

struct TButtonContent {
    WORD Id;
    std::wstring Text;
};

// The description in Windows' terms: wide texts and dialog ids.
struct TDialogContent {
    explicit TDialogContent(const TDialogDescription& dialog)
        : Caption(WideFromUtf8(dialog.Caption)),
          Text(WideFromUtf8(dialog.Text)),
          QuestionIcon(dialog.Icon == TDialogIcon::Question),
          DefaultId(IdOf(dialog.Default)),
          EscapeId(IdOf(dialog.Escape)) {
        for (const TDialogButton& button : dialog.Buttons) {
            Buttons.push_back({IdOf(button.Answer), WideFromUtf8(button.Caption)});
        }
    }

    std::wstring Caption;
    std::wstring Text;
    bool QuestionIcon;
    std::vector<TButtonContent> Buttons;
    // Enter (the default button); Esc and any close by the user.
    WORD DefaultId;
    WORD EscapeId;
};

// One open dialog: lays out its controls in pixels from its text and font, and ends with the
// id of the answer.
class TMessageDialog {
public:
    explicit TMessageDialog(const TDialogContent& content) : Content(content) {}

    WORD Show(HWND owner) {
        TDialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, Content.Caption);
        if (Content.QuestionIcon) {
            dialog.AddItem(TDialogTemplate::TItemClass::Static, SS_ICON, IconId, L"");
        }
        dialog.AddItem(TDialogTemplate::TItemClass::Static, TextStyle, TextId, Content.Text);
        bool first = true;
        for (const TButtonContent& button : Content.Buttons) {
            const DWORD kind = button.Id == Content.DefaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            dialog.AddItem(TDialogTemplate::TItemClass::Button,
                           kind | WS_TABSTOP | (first ? WS_GROUP : 0), button.Id, button.Text);
            first = false;
        }
        const INT_PTR result =
            ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), owner,
                                      &TMessageDialog::DialogProc, reinterpret_cast<LPARAM>(this));
        return result > 0 ? static_cast<WORD>(result) : Content.EscapeId;
    }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        }
        auto* self = PointerFromInteger<TMessageDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (self == nullptr) {
            return FALSE;
        }
        switch (message) {
            case WM_INITDIALOG:
                self->OnInitDialog(dialog);
                // The focus is set there: on the default button.
                return FALSE;
            case WM_COMMAND:
                return self->OnCommand(dialog, LOWORD(wParam));
            case WM_SYSCOMMAND:
                // The title bar's close, Alt+F4 and the system menu's Close: the user's answer.
                if ((wParam & 0xFFF0) == SC_CLOSE) {
                    ::EndDialog(dialog, self->Content.EscapeId);
                    return TRUE;
                }
                return FALSE;
            case WM_CLOSE:
                // Posted by another program (taskkill without /F sends it to every window of
                // the process): the user has not answered, so the dialog stays.
                return TRUE;
            default:
                return FALSE;
        }
    }

    void OnInitDialog(HWND dialog) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        Font.reset(::CreateFontIndirectW(&metrics.lfMessageFont));
        ::EnumChildWindows(
            dialog,
            [](HWND child, LPARAM font) -> BOOL {
                ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(Font.get()));
        if (Content.QuestionIcon) {
            const int side = IconSide();
            ::SendDlgItemMessageW(dialog, IconId, STM_SETICON,
                                  reinterpret_cast<WPARAM>(::LoadImageW(
                                      nullptr, IDI_QUESTION, IMAGE_ICON, side, side, LR_SHARED)),
                                  0);
        }
        Layout(dialog);
        ::SendMessageW(dialog, DM_SETDEFID, Content.DefaultId, 0);
        ::SetFocus(::GetDlgItem(dialog, Content.DefaultId));
    }

    // Icon and text side by side, the buttons centred below them; then the dialog centred on
    // the screen's work area. Spacing follows the font's height.
    void Layout(HWND dialog) {
        const TWindowDC screen(nullptr);
        const TSelection selected(screen.Get(), Font.get());
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(screen.Get(), &metrics);
        const int unit = metrics.tmHeight;
        const int margin = unit;
        const int buttonHeight = unit * 7 / 4;
        const int gap = unit / 2;

        RECT text = TextExtent(::GetDlgItem(dialog, TextId), Content.Text, unit * 30);
        // Room for a renderer that draws a pixel wider than it measures.
        text.right += DialogTextClearance;
        const int iconSize = Content.QuestionIcon ? IconSide() : 0;
        const int textLeft = margin + (Content.QuestionIcon ? iconSize + margin : 0);
        const int bodyHeight = std::max<int>(iconSize, text.bottom);

        int buttonWidth = unit * 5;
        for (const TButtonContent& button : Content.Buttons) {
            SIZE size{};
            ::GetTextExtentPoint32W(screen.Get(), button.Text.data(),
                                    static_cast<int>(button.Text.size()), &size);
            buttonWidth = std::max<int>(buttonWidth, size.cx + 2 * unit);
        }
        const int buttonCount = static_cast<int>(Content.Buttons.size());
        const int buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * gap;
        const int clientWidth = std::max({textLeft + static_cast<int>(text.right) + margin,
                                          buttonsWidth + 2 * margin, CaptionClientWidth(dialog)});
        const int buttonTop = margin + bodyHeight + margin;
        const int clientHeight = buttonTop + buttonHeight + margin;

        if (Content.QuestionIcon) {
            ::MoveWindow(::GetDlgItem(dialog, IconId), margin, margin, iconSize, iconSize, FALSE);
        }
        const int textTop = margin + (bodyHeight - static_cast<int>(text.bottom)) / 2;
        ::MoveWindow(::GetDlgItem(dialog, TextId), textLeft, textTop, text.right, text.bottom,
                     FALSE);
        int left = (clientWidth - buttonsWidth) / 2;
        for (const TButtonContent& button : Content.Buttons) {
            ::MoveWindow(::GetDlgItem(dialog, button.Id), left, buttonTop, buttonWidth,
                         buttonHeight, FALSE);
            left += buttonWidth + gap;
        }

        RECT frame{0, 0, clientWidth, clientHeight};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        ::SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                       work.top + (work.bottom - work.top - height) / 2, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The question icon's side at the screen's density, as Windows' SM_CXICON grows with it.
    static int IconSide() {
        const TWindowDC screen(nullptr);
        return DialogIconSize(::GetDeviceCaps(screen.Get(), LOGPIXELSY));
    }

    // The client width at which the title bar shows the whole caption beside its close button,
    // as Windows' own message box widens to its caption; no wider than the work area.
    int CaptionClientWidth(HWND dialog) const {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        const TFont captionFont(::CreateFontIndirectW(&metrics.lfCaptionFont));
        const TWindowDC screen(nullptr);
        const TSelection selected(screen.Get(), captionFont.get());
        RECT caption{};
        ::DrawTextW(screen.Get(), Content.Caption.c_str(), static_cast<int>(Content.Caption.size()),
                    &caption, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        RECT frame{0, 0, 0, 0};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
        const int frameWidth = frame.right - frame.left;
        // The caption's indent and the gap before the close button, a button's width each.
        const int needed = static_cast<int>(caption.right) + 3 * metrics.iCaptionWidth;
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        return std::min<int>(needed, work.right - work.left) - frameWidth;
    }

    INT_PTR OnCommand(HWND dialog, WORD id) {
        // Esc comes as IDCANCEL.
        if (id == IDCANCEL) {
            ::EndDialog(dialog, Content.EscapeId);
            return TRUE;
        }
        const bool ours = std::ranges::any_of(
            Content.Buttons, [id](const TButtonContent& button) { return button.Id == id; });
        if (ours) {
            ::EndDialog(dialog, id);
        }
        return ours ? TRUE : FALSE;
    }

    const TDialogContent& Content;
    TFont Font;
};

// Builds the described dialog, runs it and gives the answer chosen.
TDialogAnswer ShowDialog(HWND owner, const TDialogDescription& dialog) {
    const TDialogContent content(dialog);
    return AnswerOf(TMessageDialog(content).Show(owner));
}

}  // namespace

bool ConfirmDialog(HWND owner, const std::string& question) {
    return ShowDialog(owner, DescribeConfirmation(question)) == TDialogAnswer::Yes;
}

void MessageDialog(HWND owner, const std::string& message) {
    ShowDialog(owner, DescribeMessage(ApplicationTitle(), message));
}

}  // namespace krt40
