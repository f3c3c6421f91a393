#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# krt40-setip's plan loop against a one-thread reference loop (bench/reference_loop.cpp) with the
# same schedule, run one after the other for each case: N silent devices (dropped by nftables in
# a router, so the tool keeps one neighbour) and N answering emulators behind it, for N = 256,
# 1,024 and 4,096 with --jobs N, then 65,536 silent lines with --jobs 4096. Prints wall time, CPU
# (user + system), peak memory and the most threads seen (bench/measure_run.py). Three namespaces made here and removed
# on every way out, so nothing leaves this machine's own network. Needs root, iproute2, nftables,
# Python 3 and bc.
# Usage: bench/loop_bench.sh [BUILD]   (default build/release)
set -u
cd "$(dirname "$0")/.."
build=${1:-build/release}
setip=$build/tools/setip/krt40-setip
emulator=$build/tools/emulator/krt40-emulator
reference=$build/bench/reference_loop
if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || ! command -v nft >/dev/null ||
    ! command -v python3 >/dev/null || ! command -v bc >/dev/null; then
    echo "needs root, iproute2, nftables, Python 3 and bc (apt-get install nftables bc)" >&2
    exit 2
fi
[ -x "$setip" ] && [ -x "$emulator" ] && [ -x "$reference" ] || { echo "build $build first" >&2; exit 2; }
. tests/support/netns_test.sh
. tests/support/netns_router.sh
. tests/support/device_group.sh
at_exit remove_netns_router
at_exit stop_emulators

make_netns_router krt40l || fail "cannot make namespaces"
ip -n "$tool_ns" addr add 10.6.0.1/24 dev "$tool_if"
ip -n "$router_ns" addr add 10.6.0.2/24 dev "$router_tool_if"
ip -n "$router_ns" addr add 10.6.1.1/24 dev "$router_device_if"
ip -n "$device_ns" addr add 10.6.1.2/24 dev "$device_if"
ip -n "$tool_ns" route add 10.0.0.0/8 via 10.6.0.2
ip -n "$router_ns" route add 10.7.0.0/16 via 10.6.1.2
ip -n "$device_ns" route add default via 10.6.1.1
# The silent range is dropped before the router routes it: no answer, no ICMP.
ip netns exec "$router_ns" nft -f - <<'NFT' || fail "nftables in the router"
table ip silent {
    chain prerouting {
        type filter hook prerouting priority 0; policy accept;
        ip daddr 10.16.0.0/12 drop
    }
}
NFT

# Answering device I (0 to 4,095) is 10.7.I/254.I%254+1, 17 blocks of 254, one emulator each.
for block in $(seq 0 16); do
    serve_routed_devices "$work/block$block.log" "10.7.$block.1" 254
done

# plan KIND COUNT: COUNT lines of silent or answering devices, each to a new address of its own;
# no address ends in .0 or .255.
plan() {
    awk -v kind="$1" -v count="$2" 'BEGIN {
        for (i = 0; i < count; i++) {
            q = int(i / 254); last = i % 254 + 1
            if (kind == "silent") device = "10." 16 + int(q / 256) "." q % 256 "." last
            else device = "10.7." q "." last
            printf "%s 10.%d.%d.%d\n", device, 32 + int(q / 256), q % 256, last
        }
    }'
}

# measure NAME COMMAND...: runs COMMAND in the tool's namespace; sets NAME_wall, NAME_cpu (user
# + system), NAME_rss (peak KiB) and NAME_threads (the most seen).
measure() {
    local name=$1 wall user sys rss threads
    shift
    # The programs' own messages and exit codes are not what is measured.
    ip netns exec "$tool_ns" bench/measure_run.py "$work/$name.figures" "$work/$name.out" "$@" \
        2>/dev/null
    [ -s "$work/$name.figures" ] || fail "$name: could not be measured"
    read -r wall user sys rss threads < "$work/$name.figures"
    eval "${name}_wall=$wall ${name}_cpu=$(echo "$user + $sys" | bc) ${name}_rss=$rss ${name}_threads=$threads"
}

setip_run() { measure "$1" "$setip" --yes --json --jobs "$2" --plan "$3"; }
# The same plan read, checked, shown and declined: the tool's start-up and memory without the
# exchanges.
declined_run() { measure "$1" "$setip" --json --jobs "$2" --plan "$3" < <(echo ne); }
reference_run() { measure "$1" "$reference" "$3" "$2"; }

printf '%-34s %-13s %8s %9s %10s %8s %12s\n' case program "wall s" "CPU s" "peak KiB" threads "ack/silent"
row() {
    local name=$1 label=$2 program=$3 results
    if [ "$program" = krt40-setip ]; then
        results="$(grep -c '"result":"acknowledged"' "$work/$name.out")/$(grep -c '"result":"no-reply"' "$work/$name.out")"
    else
        results=$(sed -E 's|acknowledged ([0-9]+), no reply ([0-9]+)|\1/\2|' "$work/$name.out")
    fi
    eval "printf '%-34s %-13s %8.3f %9.4f %10d %8d %12s\n' \"\$label\" \"\$program\" \
        \"\$${name}_wall\" \"\$${name}_cpu\" \"\$${name}_rss\" \"\$${name}_threads\" \"\$results\""
}
# compare CASE LABEL JOBS PLAN: krt40-setip, the reference, krt40-setip declining the plan; the
# first two rows, the ratios, and what the exchanges took beyond the declined run.
compare() {
    local name=$1 label=$2 jobs=$3 plan=$4
    setip_run "${name}_setip" "$jobs" "$plan"
    reference_run "${name}_reference" "$jobs" "$plan"
    declined_run "${name}_declined" "$jobs" "$plan"
    row "${name}_setip" "$label" krt40-setip
    row "${name}_reference" "" reference
    eval "local sw=\$${name}_setip_wall rw=\$${name}_reference_wall sc=\$${name}_setip_cpu \
        rc=\$${name}_reference_cpu rss=\$${name}_setip_rss dw=\$${name}_declined_wall \
        drss=\$${name}_declined_rss"
    printf '%-34s wall %.3f x, CPU %.2f x the reference; declined: %.3f s, %d KiB;\n' \
        "" "$(echo "$sw / $rw" | bc -l)" "$(echo "$sc / $rc" | bc -l)" "$dw" "$drss"
    printf '%-34s exchanges %.3f s, %.2f KiB a running exchange\n' \
        "" "$(echo "$sw - $dw" | bc -l)" "$(echo "($rss - $drss) / $jobs" | bc -l)"
}

for n in 256 1024 4096; do
    plan silent "$n" > "$work/silent$n.txt"
    plan answering "$n" > "$work/answering$n.txt"
    compare "silent$n" "$n silent, --jobs $n" "$n" "$work/silent$n.txt"
    compare "answering$n" "$n answering, --jobs $n" "$n" "$work/answering$n.txt"
done
plan answering 256 > "$work/answering256.txt"
compare "rounds" "256 answering, --jobs 64" 64 "$work/answering256.txt"
# Under a limit of 1,024 descriptors: fewer at once, the same work a line.
measure limited bash -c 'ulimit -n 1024 && exec "$@"' limited \
    "$setip" --yes --json --jobs 4096 --plan "$work/silent4096.txt"
row limited "4096 silent, --jobs 4096, 1,024 fds" krt40-setip
printf '%-34s CPU a line %.1f us, %.2f x the unlimited run'"'"'s\n' "" \
    "$(echo "1000000 * $limited_cpu / 4096" | bc -l)" "$(echo "$limited_cpu / $silent4096_setip_cpu" | bc -l)"
plan silent 65536 > "$work/silent65536.txt"
compare "large" "65,536 silent, --jobs 4096" 4096 "$work/silent65536.txt"

echo
echo "aims: 4,096 silent: wall <= 1.02 x 6.0 s, CPU <= 2 x the reference, <= 2 KiB a running"
echo "exchange, <= 4 threads; 256 answering with --jobs 64 <= 1.05 x 0.4 s; 1,024 answering"
echo "<= 1.05 x 0.1 s + start-up; 65,536 silent with --jobs 4096 <= 1.02 x 96 s"
