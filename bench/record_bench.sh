#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the plan's record costs: the cost of a row as the run writes it (record_bench, on the
# build's disk and on tmpfs), then whole plans of 256 answering devices with --jobs 256, with
# and without --report and --undo, wall and CPU time of the whole krt40-setip process. The
# devices live in a namespace pair made here and removed on every way out, so nothing leaves
# this machine's own network. Needs root, iproute2, GNU time and bc.
# Usage: bench/record_bench.sh [BUILD]   (default build/release)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/release}
setip=$build/tools/setip/krt40-setip
emulator=$build/tools/emulator/krt40-emulator
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || [ ! -x /usr/bin/time ] || ! command -v bc >/dev/null; then
    echo "needs root, iproute2, GNU time and bc (apt-get install time bc)" >&2
    exit 2
fi
[ -x "$setip" ] && [ -x "$emulator" ] && [ -x "$build/bench/record_bench" ] ||
    { echo "build $build first" >&2; exit 2; }
. tests/support/netns_test.sh
at_exit remove_netns_pair
at_exit stop_emulators

"$build/bench/record_bench" "$build"
[ -d /dev/shm ] && "$build/bench/record_bench" /dev/shm
echo

make_netns_pair krt40b || fail "cannot make namespaces"
ip -n "$tool_ns" addr add 10.7.255.254/16 dev "$tool_if"
serve_devices "$work/devices.log" 10.7.1.0/16 256
for i in $(seq 0 255); do echo "10.7.1.$i 10.8.1.$i"; done > "$work/plan.txt"

# measure NAME [OPTION...]: the plan five times; the median wall time, and CPU time of that run.
measure() {
    local name=$1 run
    shift
    for run in 1 2 3 4 5; do
        ip netns exec "$tool_ns" /usr/bin/time -f "%e %U %S" -o "$work/$name.$run.time" \
            "$setip" --yes --json --jobs 256 --plan "$work/plan.txt" "$@" > "$work/$name.json" \
            2>/dev/null || fail "$name: exit $?"
        [ "$(grep -c '"result":"acknowledged"' "$work/$name.json")" = 256 ] || fail "$name: results"
    done
    sort -n "$work/$name".*.time | sed -n 3p
}
printf '%-40s %8s %8s\n' "256 answering, --jobs 256" "wall s" "CPU s"
for case in "no record" "--report" "--report --undo"; do
    case $case in
    "no record") options=() ;;
    --report) options=(--report "$build/record-bench.csv") ;;
    *) options=(--report "$build/record-bench.csv" --undo "$build/record-bench-undo.csv") ;;
    esac
    read -r wall user sys < <(measure "${case// /-}" "${options[@]}")
    printf '%-40s %8.3f %8.3f\n' "$case" "$wall" "$(echo "$user + $sys" | bc)"
done
rm -f "$build/record-bench.csv" "$build/record-bench-undo.csv"
