#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# krt40-setip.exe and krt40-emulator.exe with the files and the console that users give them,
# under Wine: names with letters outside code page 1252, names that differ only in case or
# spelling, a place that another program holds, a read-only place and empty names; then Czech
# on a console (a pseudo-terminal).
# Usage: files_test.sh BIN TESTS   (BIN holds setip/ and emulator/, TESTS file_holder.exe; run
#        inside the namespace and the Wine session that under_wine.sh made)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fixture.sh"
. "$here/../support/emulator.sh"
. "$here/wine_session.sh"
bin=$(realpath "$1")
tests=$(realpath "$2")
at_exit stop_emulators
files=$work/files
mkdir "$files"
cd "$files" || fail "no folder for the files"

setip() { within 120 "$wine" "$bin/setip/krt40-setip.exe" "$@" >"$work/out" 2>"$work/err"; }
# Standard error without the CR of Windows' line ends.
err() { tr -d '\r' <"$work/err"; }
expect_exit() { [ "$code" = "$1" ] || fail "$2: exit $code: $(err)"; }
expect_err() { [ "$(err)" = "$1" ] || fail "$2: $(err)"; }
# A name as the messages show it: its first 40 bytes and "…" when it is longer (ASCII here).
shown() { if [ ${#1} -gt 40 ]; then printf '%s…' "${1:0:40}"; else printf '%s' "$1"; fi; }

start_emulator "$work/emulator.log" "$wine" "$bin/emulator/krt40-emulator.exe" --bind 127.0.0.1 ||
    fail "emulator did not start"

# Each plan moves the device to an address of its own, and so does the file that the ANSI code
# page of a Western PC takes its name for (ř and ő are not in code page 1252, Cyrillic and CJK in
# no code page of Central or Western Europe): the table before the question tells which was read.
printf '127.0.0.1;10.1.2.109\n' >presun.csv
printf '127.0.0.1;10.1.2.109\n' >or.csv
number=0
for name in přesun.csv őr.csv план.csv 計画.csv; do
    number=$((number + 1))
    printf '127.0.0.1;10.1.2.10%s\n' "$number" >"$name"
    echo ne | setip --plan "$name"
    code=$?
    expect_exit 3 "plan $name"
    err | grep -q "127.0.0.1  10.1.2.10$number$" || fail "plan $name: another plan read: $(err)"
done
setip --yes --plan plán_ř.csv
code=$?
expect_exit 2 "missing plán_ř.csv"
expect_err "Plán nelze přečíst: plán_ř.csv" "missing plán_ř.csv"
echo "windows: plans named outside code page 1252 ok"

# The report and the undo plan go where they are named, and the look-alike keeps what it held.
echo mine >r_zpráva.csv
setip --yes --plan presun.csv --report ř_zpráva.csv --undo 計画_zpět.csv
code=$?
expect_exit 0 "report ř_zpráva.csv"
[ "$(cat r_zpráva.csv)" = mine ] || fail "the look-alike r_zpráva.csv was written"
head -n 1 ř_zpráva.csv | grep -q '^line;device;new;' || fail "ř_zpráva.csv: $(cat ř_zpráva.csv)"
grep -q '^# Plán zpět' 計画_zpět.csv || fail "計画_zpět.csv: $(cat 計画_zpět.csv)"
echo "windows: report and undo plan named outside code page 1252 ok"

# Windows takes each pair for one file: the undo plan would overwrite the report, whichever of
# them exists first; nothing is sent and neither is made.
mkdir sub
folder=$(within 120 "$wine" winepath -w "$files" 2>/dev/null | tr -d '\r')
[ -n "$folder" ] || fail "winepath gave no Windows path for $files"
while IFS='|' read -r report undo; do
    setip --yes --plan presun.csv --report "$report" --undo "$undo"
    code=$?
    expect_exit 2 "--report $report --undo $undo"
    expect_err "Plán zpět by přepsal zprávu: $(shown "$undo")
Nic nebylo odesláno." "--report $report --undo $undo"
    for made in r1.csv přesun_ř.csv sub/r2.csv; do
        [ ! -e "$made" ] || fail "--report $report --undo $undo made $made"
    done
done <<EOF_PAIRS
r1.csv|R1.CSV
r1.csv|r1.csv. .
přesun_ř.csv|PŘESUN_Ř.CSV
sub/r2.csv|SUB\\r2.csv
sub/r2.csv|\\\\?\\$folder\\SUB\\R2.CSV
EOF_PAIRS
echo "windows: names differing in case or spelling are one file ok"

# A place that another program holds with FILE_SHARE_READ (as a spreadsheet holds the report it
# shows) is refused before the question; once it is let go, the same run writes it.
echo previous >held.csv
# It lives through the two refused runs, each bounded alike.
coproc holder { within 600 "$wine" "$tests/file_holder.exe" held.csv 2>"$work/holder.log"; }
# shellcheck disable=SC2154 # set by coproc
at_exit "kill $holder_PID 2>/dev/null"
IFS= read -r -t 120 ready <&"${holder[0]}"
[ "${ready%$'\r'}" = held ] || fail "the holder did not hold held.csv: $ready"
for option in --report --undo; do
    setip --yes --plan presun.csv "$option" held.csv
    code=$?
    expect_exit 2 "$option held.csv"
    what=$([ "$option" = --report ] && echo Zprávu || echo "Plán zpět")
    expect_err "$what nelze nahradit, soubor drží otevřený jiný program: held.csv
Nic nebylo odesláno." "$option held.csv"
done
# Its standard input ends, and it lets go of the file.
eval "exec ${holder[1]}>&-"
wait "$holder_PID" || fail "the holder ended with a failure"
[ "$(cat held.csv)" = previous ] || fail "held.csv was written while it was held"
setip --yes --plan presun.csv --report held.csv
code=$?
expect_exit 0 "--report held.csv, let go"
grep -q '^line;device;new;' held.csv || fail "held.csv, let go: $(cat held.csv)"
echo "windows: a place held by another program refused before the question ok"

# Wine takes a file without write permission for read-only, as Windows' attribute would be.
echo previous >read-only.csv
chmod a-w read-only.csv
setip --yes --plan presun.csv --undo read-only.csv
code=$?
expect_exit 2 "--undo read-only.csv"
expect_err "Plán zpět nelze nahradit, soubor je jen pro čtení: read-only.csv
Nic nebylo odesláno." "--undo read-only.csv"
echo "windows: a read-only place refused before the question ok"

for option in --report --undo; do
    setip --yes --plan presun.csv "$option" ''
    code=$?
    expect_exit 2 "$option ''"
    expect_err "Volba $option potřebuje jméno souboru, ne prázdný text.
Nápověda: krt40-setip --help" "$option ''"
done
echo "windows: empty names refused ok"

# Every run that was refused before the question sent nothing: the emulator has seen only the
# requests of the two runs that went through, each acknowledged at once, and the last of them
# was answered after anything sent before it.
[ "$(grep -c "přijato" "$work/emulator.log")" = 2 ] ||
    fail "requests sent by refused runs: $(cat "$work/emulator.log")"
stop_emulators

within 120 "$wine" "$bin/emulator/krt40-emulator.exe" --bind ő >"$work/out" 2>"$work/err"
code=$?
expect_exit 2 "emulator --bind ő"
expect_err "Adresa pro --bind musí být ve tvaru a.b.c.d: ő
Nápověda: krt40-emulator --help" "emulator --bind ő"
echo "windows: the emulator's arguments outside code page 1252 ok"

LANG=C.UTF-8 python3 "$here/console_test.py" "$wine" "$bin/setip/krt40-setip.exe" \
    "$bin/emulator/krt40-emulator.exe" || fail "the console"
