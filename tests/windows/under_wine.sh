#!/usr/bin/env bash
# Runs inside the namespace that scripts/test-windows made: the tests, then krt40-setip.exe
# against krt40-emulator.exe as a user would run them.
set -u
. "$(dirname "$0")/../support/emulator.sh"
wine=/usr/lib/wine/wine64
bin=build/windows/tools
work=$(mktemp -d)
emulator_pid=
cleanup() {
    [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
    /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/emulator.log" 2>/dev/null; exit 1; }

# The first start of Wine makes its prefix; done once here so no test pays for it.
"$wine" cmd /c exit >/dev/null 2>&1
ctest --preset windows || fail "tests under Wine"

start_emulator() {
    "$wine" "$bin/emulator/krt40-emulator.exe" --bind 127.0.0.1 "$@" >"$work/emulator.log" 2>&1 &
    emulator_pid=$!
    wait_until_listening "$work/emulator.log" || fail "emulator did not start"
}
stop_emulator() {
    kill "$emulator_pid" 2>/dev/null
    wait "$emulator_pid" 2>/dev/null
    emulator_pid=
}
setip() { "$wine" "$bin/setip/krt40-setip.exe" --yes 127.0.0.1 10.1.2.100 >"$work/out" 2>"$work/err"; }

start_emulator
setip
code=$?
[ "$code" = 0 ] || fail "answering emulator: exit $code: $(cat "$work/err")"
grep -qx "Zařízení potvrdilo novou IP adresu 10.1.2.100.$(printf '\r')\?" "$work/out" ||
    fail "success line: $(cat "$work/out")"
stop_emulator
echo "windows: acknowledged exchange ok"

start_emulator --silent
setip
code=$?
[ "$code" = 1 ] || fail "silent emulator: exit $code"
grep -q "Zařízení se nehlásí." "$work/err" || fail "silent emulator message: $(cat "$work/err")"
sleep 0.3
[ "$(grep -c "přijato, nová IP adresa 10.1.2.100" "$work/emulator.log")" = 3 ] ||
    fail "expected three sends"
stop_emulator
echo "windows: silent device ok (three sends, \"Zařízení se nehlásí.\")"

start_emulator --oversize 1 --no-ack
setip
code=$?
[ "$code" = 1 ] || fail "oversized datagram counted as the acknowledgement: exit $code"
stop_emulator
echo "windows: datagram over 1500 bytes refused ok"

start_emulator
printf 'zařízení;nová\r\n127.0.0.1;10.1.2.100\r\n' |
    "$wine" "$bin/setip/krt40-setip.exe" --yes --json --plan - >"$work/out" 2>"$work/err"
code=$?
[ "$code" = 0 ] || fail "plan: exit $code: $(cat "$work/err")"
grep -q '^{"line":2,"device":"127.0.0.1","new":"10.1.2.100","result":"acknowledged",.*"attempts":1,' \
    "$work/out" || fail "plan result: $(cat "$work/out")"
stop_emulator
echo "windows: plan from standard input ok"
