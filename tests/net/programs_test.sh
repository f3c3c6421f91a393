#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two programs as a user runs them: the emulator in the background, the CLI against it.
set -u
. "$(dirname "$0")/../support/fixture.sh"
. "$(dirname "$0")/../support/emulator.sh"
setip=$1
emulator=$2
address=127.0.12.1
at_exit stop_emulators

start_emulator "$work/emulator.log" "$emulator" --bind "$address" || fail "emulator did not start"
grep -q "naslouchá na $address:8738" "$work/emulator.log" || fail "emulator did not start"

out=$("$setip" --yes "$address" 10.1.2.100 2>"$work/err")
code=$?
[ "$code" = 0 ] || fail "exit $code: $(cat "$work/err")"
[ "$out" = "Zařízení potvrdilo novou IP adresu 10.1.2.100." ] || fail "stdout: $out"

out=$(echo ne | "$setip" "$address" 10.1.2.101 2>&1)
[ $? = 3 ] || fail "refusal exit"
case "$out" in *"IP adresa nebyla nastavena."*) ;; *) fail "refusal text: $out" ;; esac

"$setip" --yes "$address" host.name >/dev/null 2>&1
[ $? = 2 ] || fail "non-dotted new address must exit 2"

end_emulator INT
code=$?
[ "$code" = 0 ] || fail "emulator exit $code on SIGINT"
grep -q "přijato, nová IP adresa 10.1.2.100" "$work/emulator.log" || fail "emulator log"
grep -q "končí; datagramů: 1, dobrých požadavků: 1." "$work/emulator.log" || fail "emulator summary"

"$setip" --version | grep -qx "krt40-setip [0-9.]*" || fail "--version"
"$emulator" --help | grep -q -- "--exit-after" || fail "emulator --help"
"$emulator" --bogus >/dev/null 2>&1
[ $? = 2 ] || fail "emulator usage error exit"
echo "programs: ok"
