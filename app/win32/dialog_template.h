// SPDX-License-Identifier: MIT
// Dialog templates built in memory for the Win32 window's dialogs.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace krt40 {

// A dialog template built in memory (DLGTEMPLATE followed by its DLGITEMTEMPLATEs), so that
// our dialogs need no resource script and show exactly our texts.
class TDialogTemplate {
public:
    // The system's control classes, by their predefined atoms.
    enum class TItemClass : WORD { Button = 0x0080, Static = 0x0082 };

    TDialogTemplate(DWORD style, std::wstring_view caption);
    // Positions are left to the dialog, which lays itself out in pixels as it opens.
    void AddItem(TItemClass itemClass, DWORD style, WORD id, std::wstring_view text);
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(Words.data()); }

private:
    void AddDWord(DWORD value);
    void AddText(std::wstring_view text);
    void AlignToDWord();

    // WORDs, so that the whole is WORD-aligned; DWORD alignment of the items is kept by hand
    // from a start that the allocator aligns.
    std::vector<WORD> Words;
};

}  // namespace krt40
