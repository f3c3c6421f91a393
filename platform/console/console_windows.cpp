// SPDX-License-Identifier: MIT
// The console on Windows: which standard streams are one, and UTF-16 writing to it.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <mutex>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "text/wide_text.h"

namespace krt40 {
namespace {

// Characters handed to WriteConsoleW at a time, well below what the console takes at once.
constexpr std::size_t ConsoleChunk = 8192;
// Bytes of a line kept before they are written all the same.
constexpr std::size_t PendingLimit = 4096;

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(handle, &mode) != FALSE;
}

HANDLE HandleOf(TStandardStream stream) {
    return ::GetStdHandle(stream == TStandardStream::Input    ? STD_INPUT_HANDLE
                          : stream == TStandardStream::Output ? STD_OUTPUT_HANDLE
                                                              : STD_ERROR_HANDLE);
}

// How many of the bytes are whole UTF-8 sequences, leaving out a last one that is still short
// of its continuation bytes; bytes that are not UTF-8 count as whole, and are shown as U+FFFD.
std::size_t WholeLength(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                                   : byte >= 0xE0 && byte <= 0xEF ? 3
                                   : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                                  : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// Takes the programs' UTF-8 and writes it to a console as UTF-16 through WriteConsoleW: bytes
// written there by the C runtime are shown one by one in the console's code page, so "Ř" comes
// out as "Å" and a control character, whatever code page is set. A line goes out as it ends,
// and whatever is pending when the stream is flushed. There is no put area, so that every write
// comes here, under the lock: a plan's exchanges and the emulator's devices write from threads
// of their own, and standard error flushes standard output, which it is tied to.
class TConsoleBuffer final : public std::streambuf {
public:
    explicit TConsoleBuffer(HANDLE console) : Console(console) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        const std::lock_guard guard(Lock);
        const std::string_view added(bytes, static_cast<std::size_t>(count));
        Pending.append(added);
        if (added.find('\n') == std::string_view::npos && Pending.size() < PendingLimit) {
            return count;
        }
        return WritePending() ? count : 0;
    }

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

    int sync() override {
        const std::lock_guard guard(Lock);
        return WritePending() ? 0 : -1;
    }

private:
    // Writes the whole sequences pending; the start of one that a write cut off waits for the
    // rest. What the console refuses is dropped, and the stream fails.
    bool WritePending() {
        const std::size_t whole = WholeLength(Pending);
        const TWideText wide = WideFromUtf8(std::string_view(Pending).substr(0, whole));
        Pending.erase(0, whole);
        for (std::size_t at = 0; at < wide.size();) {
            DWORD count = 0;
            const auto chunk = static_cast<DWORD>(std::min(wide.size() - at, ConsoleChunk));
            if (::WriteConsoleW(Console, wide.data() + at, chunk, &count, nullptr) == FALSE ||
                count == 0) {
                return false;
            }
            at += count;
        }
        return true;
    }

    HANDLE Console;
    std::mutex Lock;
    std::string Pending;
};

// A console buffer under the stream for the life of the program, when the stream's handle is
// a console; afterwards the stream has its own buffer back, so that the runtime's last flush
// at exit finds one.
class TConsoleStream {
public:
    TConsoleStream(std::ostream& stream, TStandardStream which) : Stream(stream) {
        const HANDLE handle = HandleOf(which);
        if (IsConsole(handle)) {
            Buffer.emplace(handle);
            Previous = Stream.rdbuf(&*Buffer);
        }
    }
    ~TConsoleStream() {
        if (Buffer) {
            Stream.flush();
            Stream.rdbuf(Previous);
        }
    }
    TConsoleStream(const TConsoleStream&) = delete;
    TConsoleStream& operator=(const TConsoleStream&) = delete;

private:
    std::ostream& Stream;
    std::optional<TConsoleBuffer> Buffer;
    std::streambuf* Previous = nullptr;
};

}  // namespace

// A console, not merely a character device: NUL is one too, and no person reads it.
bool IsTerminal(TStandardStream stream) {
    return IsConsole(HandleOf(stream));
}

// The console's code pages are left as they are: they outlive the program, and the programs
// after it in the same window would be shown in ours.
void PrepareConsoleForUtf8() {
    static const TConsoleStream out(std::cout, TStandardStream::Output);
    static const TConsoleStream err(std::cerr, TStandardStream::Error);
}

// The C runtime keeps the numbers of the standard streams for them even when they start
// closed, and sockets take no such numbers.
void KeepStandardStreamsTaken() {}

}  // namespace krt40
