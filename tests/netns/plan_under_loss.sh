#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plan for 64 devices with 30 % of the requests and 30 % of the acknowledgements lost on the
# way, by nftables rules in the devices' namespace. Each line's result is held against what
# reached its device: acknowledged only after the device saw a request (and answered it), and
# no further request after that; silent after three requests, of which the device may have seen
# any number. Everything runs in two namespaces made here and removed on every way out, joined
# by a veth pair, so nothing leaves this machine's own network.
set -u
. "$(dirname "$0")/../support/netns_test.sh"
setip=$1
emulator=$2
require nft
use_netns_pair krt40l
at_exit stop_emulators

ip -n "$tool_ns" addr add 10.7.0.254/16 dev "$tool_if"
ip netns exec "$device_ns" nft -f - <<'EOF' || fail "cannot load the loss rules"
table inet loss {
    chain requests {
        type filter hook input priority 0;
        udp dport 8738 numgen random mod 100 < 30 drop
    }
    chain answers {
        type filter hook output priority 0;
        udp sport 8738 numgen random mod 100 < 30 drop
    }
}
EOF
serve_devices "$work/devices.log" 10.7.2.1/16 64

acknowledged=0
silent=0
silent_seen=0
sent_total=0
seen_total=0
by_attempt=(0 0 0 0)
for round in 1 2 3; do
    { echo "zařízení;nová"; for i in $(seq 64); do echo "10.7.2.$i;10.4$round.0.$i"; done; } \
        > "$work/plan.csv"
    ip netns exec "$tool_ns" timeout 60 "$setip" --yes --jobs 64 --plan "$work/plan.csv" \
        --report "$work/report.csv" > "$work/table.out" 2> "$work/setip.log"
    code=$?
    round_silent=0
    rows=0
    while IFS=';' read -r line device new result message attempts _ sent; do
        [ "$line" = line ] && continue
        rows=$((rows + 1))
        seen=$(accepted "$work/devices.log" "$new")
        sent_total=$((sent_total + sent))
        seen_total=$((seen_total + seen))
        case $result in
            acknowledged)
                [ "$message" = "Zařízení potvrdilo novou IP adresu $new." ] || fail "line $line: $message"
                [ "$sent" = "$attempts" ] || fail "line $line: attempt $attempts, yet $sent sent"
                # Answered, so seen; nothing sent after the answer.
                { [ "$seen" -ge 1 ] && [ "$seen" -le "$attempts" ]; } ||
                    fail "line $line ($device): acknowledged at attempt $attempts, the device saw $seen"
                acknowledged=$((acknowledged + 1))
                by_attempt[attempts]=$((by_attempt[attempts] + 1))
                ;;
            no-reply)
                [ "$message,$attempts,$sent" = "Zařízení se nehlásí.,3,3" ] ||
                    fail "line $line: $message,$attempts,$sent"
                [ "$seen" -le 3 ] || fail "line $line ($device): silent, the device saw $seen"
                silent=$((silent + 1))
                round_silent=$((round_silent + 1))
                [ "$seen" -ge 1 ] && silent_seen=$((silent_seen + 1))
                ;;
            *) fail "line $line ($device): $result $message" ;;
        esac
    done < "$work/report.csv"
    [ "$rows" = 64 ] || fail "round $round: $rows rows"
    [ "$code" = $((round_silent > 0 ? 1 : 0)) ] || fail "round $round: exit $code with $round_silent silent"
    note="U zařízení, která se nehlásí, požadavky odešly a mohly dojít: tato zařízení už mohou mít novou IP adresu."
    if [ "$round_silent" -gt 0 ]; then
        grep -qxF "$note" "$work/table.out" || fail "round $round: no word on the silent devices"
    else
        grep -qxF "$note" "$work/table.out" && fail "round $round: a word on silent devices, yet none was"
    fi
done
echo "under loss: $acknowledged acknowledged (at attempt 1/2/3: ${by_attempt[1]}/${by_attempt[2]}/${by_attempt[3]}), $silent no-reply ($silent_seen of them seen by their device); $seen_total of $sent_total requests reached the devices"
echo "plan under loss: ok"
