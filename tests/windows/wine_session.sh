# SPDX-License-Identifier: MIT
# A Wine session for tests, to be sourced by bash scripts: a prefix under the build tree with
# Wine's own fonts where Windows programs look for them, and a headless X server for windows.
#
#   . tests/windows/wine_session.sh
#   wine_session_start build/windows/wine   # the prefix, made on first use; sets WINEPREFIX
#   wine_set_density 96                     # LogPixels, read by each process as it starts
#   wine_start_display                      # Xvfb at 24 bits on a free display; sets DISPLAY
#   "$wine" program.exe ...                 # $wine is the 64-bit loader
#   within 120 "$wine" program.exe ...      # the same, ended if it runs longer than 120 s
#   wine_session_stop                       # X server and this prefix's wineserver; idempotent
#
# wine_session_stop does not remove a trap of the caller's: call it from the caller's EXIT trap.
# Without DISPLAY (before wine_start_display) programs run without a window system, which is
# what console programs and installers in silent mode need.

. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

wine=/usr/lib/wine/wine64
wine_display_dir=

export WINEDEBUG=-all

# within SECONDS COMMAND...: COMMAND, ended when it runs longer than SECONDS, so that a program
# that hangs under Wine fails its case with a note on standard error instead of holding the
# whole run; gives COMMAND's exit status, 124 when it was ended.
within() {
    local seconds=$1 code=0
    shift
    timeout -k 10 "$seconds" "$@" || code=$?
    [ "$code" != 124 ] || echo "timed out: ran longer than $seconds s: $*" >&2
    return "$code"
}
# No .NET or HTML engine to install, no menu entries written into the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Makes the prefix when it does not exist yet and prepares it for windows without a window
# manager. Gives 1 when Wine cannot make it.
wine_session_start() {
    export WINEPREFIX
    WINEPREFIX=$(realpath -m "$1")
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        # DISPLAY is not needed to make a prefix, and without it no dialog can block.
        DISPLAY= within 600 "$wine" wineboot --init >/dev/null 2>&1 || return 1
    fi
    # Debian's Wine looks for its own fonts at a path that does not exist, so every face would
    # silently fall back to one sans serif; copied here, "MS Sans Serif" is the real bitmap font.
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    mkdir -p "$fonts"
    if [ ! -f "$fonts/sserife.fon" ]; then
        cp /usr/share/wine/fonts/* "$fonts/"
    fi
    # Without a window manager Wine waits two seconds on every hidden window unless it draws
    # its windows' frames itself.
    wine_reg_add 'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N
}

# wine_reg_add KEY NAME TYPE VALUE: one registry value in the session's prefix.
wine_reg_add() {
    DISPLAY= within 120 "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1
}

# wine_set_density DPI: the screen density that GetDeviceCaps(LOGPIXELSY) reports to programs
# started from now on.
wine_set_density() {
    wine_reg_add 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD "$1"
}

# Starts Xvfb on a free display at 24 bits (tests/support/xvfb.sh). Sets DISPLAY.
wine_start_display() {
    wine_display_dir=$(mktemp -d)
    start_xvfb "$wine_display_dir"
}

# Stops the X server and the wineserver of this prefix only (other prefixes on the machine keep
# theirs).
wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        within 120 /usr/lib/wine/wineserver -k 2>/dev/null
        within 120 /usr/lib/wine/wineserver -w 2>/dev/null
    fi
    stop_xvfb
    if [ -n "$wine_display_dir" ]; then
        rm -rf "$wine_display_dir"
        wine_display_dir=
    fi
    unset DISPLAY
    return 0
}
