// SPDX-License-Identifier: MIT
// GDI objects and device contexts held by RAII.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace krt40 {

struct TGdiObjectDeleter {
    void operator()(void* object) const noexcept { ::DeleteObject(static_cast<HGDIOBJ>(object)); }
};

// A font, brush or bitmap that this program created; deleted with its owner.
template <typename THandle>
using TGdiObject = std::unique_ptr<std::remove_pointer_t<THandle>, TGdiObjectDeleter>;
using TFont = TGdiObject<HFONT>;
using TBrush = TGdiObject<HBRUSH>;
using TBitmap = TGdiObject<HBITMAP>;

// A window's own device context, for measuring as the window draws; the screen's for nullptr,
// for measuring before any window exists.
class TWindowDC {
public:
    explicit TWindowDC(HWND window) : Window(window), DC(::GetDC(window)) {}
    ~TWindowDC() { ::ReleaseDC(Window, DC); }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    HDC Get() const { return DC; }

private:
    HWND Window;
    HDC DC;
};

// A device context compatible with another, for drawing from a bitmap.
class TMemoryDC {
public:
    explicit TMemoryDC(HDC compatibleWith) : DC(::CreateCompatibleDC(compatibleWith)) {}
    ~TMemoryDC() { ::DeleteDC(DC); }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    HDC Get() const { return DC; }

private:
    HDC DC;
};

// An object selected into a device context for a scope; the previous one is put back.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : DC(dc), Previous(::SelectObject(dc, object)) {}
    ~TSelection() { ::SelectObject(DC, Previous); }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

private:
    HDC DC;
    HGDIOBJ Previous;
};

// BeginPaint to EndPaint.
class TPaint {
public:
    explicit TPaint(HWND window) : Window(window) { DC = ::BeginPaint(window, &Info); }
    ~TPaint() { ::EndPaint(Window, &Info); }
    TPaint(const TPaint&) = delete;
    TPaint& operator=(const TPaint&) = delete;
    HDC Get() const { return DC; }

private:
    HWND Window;
    PAINTSTRUCT Info{};
    HDC DC;
};

}  // namespace krt40
