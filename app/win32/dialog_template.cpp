// SPDX-License-Identifier: MIT
#include "app/win32/dialog_template.h"

namespace krt40 {
namespace {

// Where DLGTEMPLATE keeps its item count, in WORDs: after style and extended style.
constexpr std::size_t ItemCountIndex = 4;

}  // namespace

TDialogTemplate::TDialogTemplate(DWORD style, std::wstring_view caption) {
    AddDWord(style);
    AddDWord(0);
    Words.push_back(0);  // items, counted as they are added
    for (int coordinate = 0; coordinate < 4; ++coordinate) {
        Words.push_back(0);
    }
    Words.push_back(0);  // no menu
    Words.push_back(0);  // the standard dialog class
    AddText(caption);
}

void TDialogTemplate::AddItem(TItemClass itemClass, DWORD style, WORD id, std::wstring_view text) {
    AlignToDWord();
    AddDWord(style | WS_CHILD | WS_VISIBLE);
    AddDWord(0);
    for (int coordinate = 0; coordinate < 4; ++coordinate) {
        Words.push_back(0);
    }
    Words.push_back(id);
    Words.push_back(0xFFFF);
    Words.push_back(static_cast<WORD>(itemClass));
    AddText(text);
    Words.push_back(0);  // no creation data
    ++Words[ItemCountIndex];
}

void TDialogTemplate::AddDWord(DWORD value) {
    Words.push_back(LOWORD(value));
    Words.push_back(HIWORD(value));
}

void TDialogTemplate::AddText(std::wstring_view text) {
    Words.insert(Words.end(), text.begin(), text.end());
    Words.push_back(0);
}

void TDialogTemplate::AlignToDWord() {
    if (Words.size() % 2 != 0) {
        Words.push_back(0);
    }
}

}  // namespace krt40
