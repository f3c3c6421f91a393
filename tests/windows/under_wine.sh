#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs inside the namespace that scripts/test-windows made: the tests, then krt40-setip.exe
# against krt40-emulator.exe as a user would run them, with the files and the console they give
# them (files_test.sh), then the window krt40-ip.exe.
set -u
. "$(dirname "$0")/../support/fixture.sh"
. "$(dirname "$0")/../support/emulator.sh"
. "$(dirname "$0")/wine_session.sh"
bin=build/windows/tools
at_exit wine_session_stop
at_exit stop_emulators

# Made once here, so that no test pays for the first start of Wine.
wine_session_start "$WINEPREFIX" || fail "Wine cannot make its prefix"
ctest --preset windows || fail "tests under Wine"

# The emulator of each case, on 127.0.0.1 with the case's options.
start_windows_emulator() {
    start_emulator "$work/emulator.log" "$wine" "$bin/emulator/krt40-emulator.exe" \
        --bind 127.0.0.1 "$@" || fail "emulator did not start"
}
# Waits until the emulator has logged every datagram sent to it so far.
emulator_caught_up() { caught_up 120 "$work/emulator.log" 127.0.0.1 1; }
setip() { within 120 "$wine" "$bin/setip/krt40-setip.exe" --yes 127.0.0.1 10.1.2.100 >"$work/out" 2>"$work/err"; }

start_windows_emulator
setip
code=$?
[ "$code" = 0 ] || fail "answering emulator: exit $code: $(cat "$work/err")"
grep -qx "Zařízení potvrdilo novou IP adresu 10.1.2.100.$(printf '\r')\?" "$work/out" ||
    fail "success line: $(cat "$work/out")"
stop_emulators
echo "windows: acknowledged exchange ok"

start_windows_emulator --silent
setip
code=$?
[ "$code" = 1 ] || fail "silent emulator: exit $code"
grep -q "Zařízení se nehlásí." "$work/err" || fail "silent emulator message: $(cat "$work/err")"
emulator_caught_up
[ "$(grep -c "přijato, nová IP adresa 10.1.2.100" "$work/emulator.log")" = 3 ] ||
    fail "expected three sends"
stop_emulators
echo "windows: silent device ok (three sends, \"Zařízení se nehlásí.\")"

start_windows_emulator --oversize 1 --no-ack
setip
code=$?
[ "$code" = 1 ] || fail "oversized datagram counted as the acknowledgement: exit $code"
stop_emulators
echo "windows: datagram over 1500 bytes refused ok"

start_windows_emulator
printf 'zařízení;nová\r\n127.0.0.1;10.1.2.100\r\n' |
    within 120 "$wine" "$bin/setip/krt40-setip.exe" --yes --json --plan - >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] || fail "plan: exit $code: $(cat "$work/err")"
grep -q '^{"line":2,"device":"127.0.0.1","new":"10.1.2.100","result":"acknowledged",.*"attempts":1,' \
    "$work/out" || fail "plan result: $(cat "$work/out")"
stop_emulators
echo "windows: plan from standard input ok"

bash tests/windows/files_test.sh "$bin" build/windows/tests || fail "files and the console"

# --check through IcmpSendEcho2: in this namespace every 127.0.0.0/8 address answers, and no
# other network is reachable. A new address that answers and is not the device is refused with
# nothing sent; the device's own address goes through and is found answering afterwards; an
# address that cannot be probed stops the command unless --check-optional.
start_windows_emulator
check() { within 120 "$wine" "$bin/setip/krt40-setip.exe" --yes --check "$@" >"$work/out" 2>"$work/err"; }
check 127.0.0.1 127.0.0.5
code=$?
[ "$code" = 2 ] || fail "--check, taken: exit $code: $(cat "$work/err")"
grep -q "Nová IP adresa 127.0.0.5 je obsazená: něco na ní odpovídá na ping." "$work/err" ||
    fail "--check, taken: $(cat "$work/err")"
check 127.0.0.1 10.1.2.100
code=$?
[ "$code" = 4 ] || fail "--check, not reachable: exit $code: $(cat "$work/err")"
grep -q "Nelze ověřit, že je nová IP adresa 10.1.2.100 volná." "$work/err" ||
    fail "--check, not reachable: $(cat "$work/err")"
emulator_caught_up
grep -q "přijato" "$work/emulator.log" && fail "--check sent a request it had refused"
check 127.0.0.1 127.0.0.1
code=$?
[ "$code" = 0 ] || fail "--check, the device itself: exit $code: $(cat "$work/err")"
grep -q "Zařízení odpovídá na nové IP adrese 127.0.0.1." "$work/out" ||
    fail "--check, the device itself: $(cat "$work/out")"
check --check-optional 127.0.0.1 10.1.2.100
code=$?
[ "$code" = 0 ] || fail "--check-optional: exit $code: $(cat "$work/err")"
emulator_caught_up
[ "$(grep -c "přijato" "$work/emulator.log")" = 2 ] || fail "--check: expected two requests in all"
stop_emulators
echo "windows: --check by IcmpSendEcho2 ok"

# The window on an X server of its own: its look and its dialogs' texts at 96 and 144 PPI, then
# everything at the design density, which the prefix keeps afterwards.
shots=build/windows/window-tests
mkdir -p "$shots"
for dpi in 96 144 120; do
    wine_set_density "$dpi"
    wine_start_display || fail "Xvfb did not start"
    cases=()
    [ "$dpi" = 96 ] && cases=(layout fit)
    [ "$dpi" = 144 ] && cases=(fit)
    python3 tests/windows/window_test.py "$dpi" build/windows "$shots" "${cases[@]}" ||
        fail "the window at $dpi PPI"
    wine_session_stop
done
echo "windows: window ok (screenshots in $shots)"
