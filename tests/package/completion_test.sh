#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion as bash-completion loads it: what it offers on a few command lines, and
# that it offers every option that the programs' --help lists.
# Usage: completion_test.sh COMPLETION SETIP EMULATOR
set -uo pipefail
completion=$(realpath "$1")
setip=$(realpath "$2")
emulator=$(realpath "$3")
loader=/usr/share/bash-completion/bash_completion
if [ ! -f $loader ]; then
    echo "SKIP: bash-completion is not installed (Debian: apt-get install bash-completion)"
    exit 77
fi
. $loader
. "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir folder && touch plan.csv report.json
fail=0

# Prints, sorted and on one line, what completing the command line (up to its end) offers.
Offered() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _krt40_complete "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

cases=(
    "krt40-setip --re|--report"
    "krt40-setip --v|--verbose --version"
    "krt40-setip --plan |folder plan.csv report.json"
    "krt40-setip --report pl|plan.csv"
    "krt40-setip --plan plan.csv --undo |folder plan.csv report.json"
    "krt40-setip --undo-from |folder plan.csv report.json"
    "krt40-setip --undo-from report.json pl|plan.csv"
    "krt40-setip --check|--check --check-optional"
    "krt40-setip --jobs |"
    "krt40-setip --yes 10.1.|"
    "/usr/bin/krt40-setip --pl|--plan"
    "krt40-emulator --o|--other-port --oversize"
    "krt40-emulator --bind |"
    "krt40-emulator --bind 127.0.0.2 --ex|--exit-after"
)
for row in "${cases[@]}"; do
    line=${row%%|*}
    expected=${row#*|}
    actual=$(Offered "$line")
    [ "$actual" = "$expected" ] || { echo "FAIL: \"$line\" offers \"$actual\", expected \"$expected\""; fail=1; }
done

# Every option the help text names, in its option list or its usage line.
for program in "$setip" "$emulator"; do
    name=${program##*/}
    offered=" $(Offered "$name -") "
    options=$("$program" --help | grep -oE '(^|[][ ,(])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[^-]*//' | sort -u)
    [ -n "$options" ] || { echo "FAIL: $name --help lists no options"; fail=1; }
    for option in $options; do
        [[ $offered == *" $option "* ]] || { echo "FAIL: $name: $option is not offered"; fail=1; }
    done
done
[ $fail = 0 ] && echo "completion: ok"
exit $fail
