#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plan figures: 256 answering devices with --jobs 64, 256 silent devices with --jobs 256 and a mix,
# each against the ideal schedule; CPU of the whole krt40-setip process and its memory per running
# exchange; what the record costs: a row of the report as the run writes it (record_bench, on the
# build's disk and on tmpfs) and the answering plan with --jobs 256 with and without --report and
# --undo. The devices live in a namespace pair made here and removed on every way out, so
# nothing leaves this machine's own network. Needs root, iproute2, GNU time and bc.
# Usage: bench/plan_bench.sh [BUILD]   (default build/release)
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

make_netns_pair krt40b || fail "cannot make namespaces"
ip -n "$tool_ns" addr add 10.7.255.254/16 dev "$tool_if"

# Group G: 256 devices 10.7.G.0 to 10.7.G.255, all behaving alike.
start_group() {
    local group=$1
    shift
    for i in $(seq 0 255); do echo "addr add 10.7.$group.$i/16 dev $device_if"; done |
        ip -n "$device_ns" -batch - || fail "addresses of group $group"
    start_emulator "$work/group$group.log" \
        ip netns exec "$device_ns" "$emulator" --bind "10.7.$group.0" --count 256 "$@" ||
        fail "emulators of group $group did not start"
}
start_group 1                 # answer at once
start_group 2 --silent        # never answer
start_group 3 --ignore 1      # answer the second request

plan() { for i in $(seq 0 255); do echo "10.7.$1.$i 10.8.$1.$i"; done; }
plan 1 > "$work/answering.txt"
plan 2 > "$work/silent.txt"
plan 2 | head -n 1 > "$work/one-silent.txt"
{ plan 1 | head -n 128; plan 3 | head -n 64; plan 2 | head -n 64; } | shuf --random-source=<(yes) \
    > "$work/mix.txt"

# measure NAME PLAN JOBS [OPTION...]: wall seconds, CPU seconds and peak memory of the whole
# process.
measure() {
    local name=$1 plan=$2 jobs=$3
    shift 3
    ip netns exec "$tool_ns" /usr/bin/time -f "%e %U %S %M" -o "$work/$name.time" \
        "$setip" --yes --json --jobs "$jobs" --plan "$plan" "$@" > "$work/$name.json" 2>/dev/null
    read -r wall user sys rss < <(tail -n 1 "$work/$name.time")
    eval "${name}_wall=$wall ${name}_user=$user ${name}_sys=$sys ${name}_rss=$rss"
    eval "${name}_cpu=$(echo "$user + $sys" | bc)"
}
measure answering "$work/answering.txt" 64
measure silent "$work/silent.txt" 256
measure baseline "$work/one-silent.txt" 1
measure mix "$work/mix.txt" 256
# The record on the build's disk, where a sync is a real one; five runs each, alternating.
for run in 1 2 3 4 5; do
    measure "unrecorded$run" "$work/answering.txt" 256
    measure "recorded$run" "$work/answering.txt" 256 --report "$build/plan-bench-report.csv" \
        --undo "$build/plan-bench-undo.csv"
done
rm -f "$build/plan-bench-report.csv" "$build/plan-bench-undo.csv"
# median NAME FIGURE: the middle one of the five runs' FIGURE (wall, cpu).
median() { for run in 1 2 3 4 5; do eval "echo \${$1${run}_$2}"; done | sort -n | sed -n 3p; }

acknowledged() { grep -c '"result":"acknowledged"' "$work/$1.json"; }
printf '%-44s %8s %8s %8s\n' "plan" "time s" "ideal s" "ratio"
row() { printf '%-44s %8.3f %8.3f %8.3f\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"; }
row "256 answering, --jobs 64 ($(acknowledged answering) acknowledged)" "$answering_wall" 0.4
row "256 silent, --jobs 256 ($(acknowledged silent) acknowledged)" "$silent_wall" 6.0
row "mix 128/64/64, --jobs 256 ($(acknowledged mix) acknowledged)" "$mix_wall" 6.0
echo
printf 'CPU over the silent plan: %.3f s (user %.2f, system %.2f) in %.3f s = %.2f %% of one core\n' \
    "$silent_cpu" "$silent_user" "$silent_sys" "$silent_wall" "$(echo "100 * $silent_cpu / $silent_wall" | bc -l)"
printf 'CPU over the answering plan: %.3f s in %.3f s = %.2f %% of one core\n' \
    "$answering_cpu" "$answering_wall" "$(echo "100 * $answering_cpu / $answering_wall" | bc -l)"
printf 'peak memory: %d KiB with 1 exchange, %d KiB with 256 at once = %.1f KiB per running exchange\n' \
    "$baseline_rss" "$silent_rss" "$(echo "($silent_rss - $baseline_rss) / 255" | bc -l)"
echo "goals: answering <= 1.1 x 0.4 s; silent <= 1.05 x 6.0 s; CPU <= 5 %; <= 64 KiB per exchange"
echo
printf '256 answering, --jobs 256 (medians of 5): %.3f s, CPU %.3f s; with --report and --undo %.3f s, CPU %.3f s\n' \
    "$(median unrecorded wall)" "$(median unrecorded cpu)" "$(median recorded wall)" "$(median recorded cpu)"
"$build/bench/record_bench" "$build"
[ -d /dev/shm ] && "$build/bench/record_bench" /dev/shm
