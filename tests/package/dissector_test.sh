#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Wireshark dissector on datagrams written into captures by text2pcap: a good request, each
# check byte wrong, a non-zero zero field, a short request, acknowledgements with trailing bytes
# (up to the longest the program takes, and one byte over) and a stray datagram. As root it also
# captures a real exchange between krt40-setip and krt40-emulator inside a loopback-only
# namespace of its own.
# Usage: dissector_test.sh DISSECTOR [SETIP EMULATOR]
set -euo pipefail
. "$(dirname "$0")/../support/emulator.sh"
dissector=$1
setip=${2:-}
emulator=${3:-}
for tool in tshark text2pcap; do
    if ! command -v $tool >/dev/null; then
        echo "SKIP: $tool is not installed (Debian: apt-get install tshark)"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# A request for 10.1.2.100 as byte values; each case changes what it needs.
request=()
NewRequest() {
    request=()
    for ((i = 0; i < 1049; i++)); do request[i]=0; done
    request[16]=0x33
    request[22]=0x07
    request[26]=10 request[27]=1 request[28]=2 request[29]=100
    request[30]=$(((255 - 10 - 1 - 2 - 100) & 255))
    SealRequest
}
# Sets RequestCheck so that all 1049 bytes sum to 255.
SealRequest() {
    local sum=0
    for ((i = 0; i < 1048; i++)); do sum=$((sum + request[i])); done
    request[1048]=$(((255 - sum) & 255))
}

# Writes the byte values given into a one-datagram capture, from SOURCE_PORT to DESTINATION_PORT.
# Usage: WriteCapture FILE SOURCE_PORT DESTINATION_PORT BYTE...
WriteCapture() {
    local file=$1 ports=$2,$3
    shift 3
    local offset=0 line
    while [ $# -gt 0 ]; do
        line=$(printf '%06x' $offset)
        for byte in "${@:1:16}"; do line+=$(printf ' %02x' "$byte"); done
        echo "$line"
        offset=$((offset + 16))
        shift $(($# < 16 ? $# : 16))
    done >"$work/$file.txt"
    text2pcap -q -4 127.0.0.1,127.0.0.2 -u "$ports" "$work/$file.txt" "$work/$file.pcap" \
        >"$work/$file.log" 2>&1 || { cat "$work/$file.log"; exit 1; }
}

# tshark's own remark about running as root says nothing about the dissector. Port 9000 is
# decoded as the device's, as a user does by hand for a device on another port.
Decode() {
    tshark -X lua_script:"$dissector" -d udp.port==9000,krt40 "$@" \
        2> >(grep -v "Running as user" >&2)
}

# Checks the dissector's fields of the first datagram in a capture.
# Usage: Expect CAPTURE FIELD=VALUE...   (an empty VALUE means that the field is absent)
Expect() {
    local capture=$1
    shift
    local names=() expected=() actual
    for pair in "$@"; do
        names+=(-e "${pair%%=*}")
        expected+=("${pair#*=}")
    done
    actual=$(Decode -r "$capture" -c 1 -T fields -E separator=';' \
        -E occurrence=a -E aggregator=' | ' "${names[@]}")
    IFS=';' read -r -a values <<<"$actual;"
    for ((i = 0; i < ${#expected[@]}; i++)); do
        if [ "${values[i]:-}" != "${expected[i]}" ]; then
            echo "FAIL: ${capture##*/}: ${names[2 * i + 1]} is \"${values[i]:-}\", expected \"${expected[i]}\""
            fail=1
        fi
    done
}

NewRequest
WriteCapture good 40000 8738 "${request[@]}"
request[30]=$((request[30] ^ 0x10))
SealRequest
WriteCapture wrong_address_check 40000 8738 "${request[@]}"
NewRequest
request[1048]=0x00
WriteCapture wrong_request_check 40000 8738 "${request[@]}"
NewRequest
request[500]=0x01
SealRequest
WriteCapture nonzero_fill 40000 8738 "${request[@]}"
NewRequest
WriteCapture short_request 40000 8738 "${request[@]:0:100}"
WriteCapture ack_with_trailing 8738 40000 0x00 0x00 0x07 0x00 0x61 0x62 0x63
WriteCapture stray 8738 40000 0x01 0x02
# The tag and zeros, as the longest reply the program takes, and as one byte more (what the
# emulator's --oversize sends).
longest=(0x00 0x00 0x07 0x00)
for ((i = 4; i < 1500; i++)); do longest[i]=0; done
WriteCapture longest_ack 8738 40000 "${longest[@]}"
WriteCapture oversize_ack 8738 40000 "${longest[@]}" 0
# The reply is told by its first bytes, whatever its length, and nothing sent to the device's
# port is a reply; a request on another port is still told by its length.
WriteCapture ack_of_request_length 8738 40000 "${longest[@]:0:1049}"
WriteCapture tag_to_device 40000 8738 0x00 0x00 0x07 0x00
NewRequest
WriteCapture request_other_port 40000 9000 "${request[@]}"

checks=(krt40.type krt40.request_code krt40.ack_tag krt40.new_address krt40.address_check
        krt40.address_check.status krt40.address_check.expected krt40.request_check
        krt40.request_check.status krt40.request_check.expected _ws.expert.message)
# One row per capture: the values of the fields above, in their order.
cases=(
    "good|set-address request|51|0x00070000|10.1.2.100|0x8e|valid||0xc6|valid||"
    "wrong_address_check|set-address request|51|0x00070000|10.1.2.100|0x9e|invalid|0x8e|0xb6|valid||AddressCheck is 0x9e, expected 0x8e"
    "wrong_request_check|set-address request|51|0x00070000|10.1.2.100|0x8e|valid||0x00|invalid|0xc6|RequestCheck is 0x00, expected 0xc6"
    "nonzero_fill|set-address request|51|0x00070000|10.1.2.100|0x8e|valid||0xc5|valid||Byte 500 is 0x01, bytes 31-1047 must be zero"
    "short_request|set-address request|51|0x00070000|10.1.2.100|0x8e|valid|||||Request is 100 bytes long, the device takes only 1049"
    "ack_with_trailing|acknowledgement||0x00070000||||||||"
    "stray|other||||||||||"
    "longest_ack|acknowledgement||0x00070000||||||||"
    "ack_of_request_length|acknowledgement||0x00070000||||||||"
    "tag_to_device|set-address request||||||||||Request is 4 bytes long, the device takes only 1049 Byte 2 is 0x07, bytes 0-15 must be zero"
    "request_other_port|set-address request|51|0x00070000|10.1.2.100|0x8e|valid||0xc6|valid||"
    "oversize_ack|other||||||||||1501 bytes, more than the 1500 that the program reads: not taken as an acknowledgement"
)
for row in "${cases[@]}"; do
    IFS='|' read -r -a values <<<"$row|"
    pairs=()
    for ((i = 0; i < ${#checks[@]}; i++)); do pairs+=("${checks[i]}=${values[i + 1]:-}"); done
    Expect "$work/${values[0]}.pcap" "${pairs[@]}"
done
Expect "$work/ack_with_trailing.pcap" krt40.ack.trailing=616263 _ws.col.Info="Acknowledgement (7 bytes)"

loopback_only=$(dirname "$0")/../support/loopback_only.sh
if [ -n "$setip" ] && [ "$(id -u)" = 0 ] && "$loopback_only" true; then
    # A real exchange, captured on the loopback of a namespace that only this test sees.
    "$loopback_only" bash -c '
        set -euo pipefail
        . "$1"
        work=$2
        pids=()
        trap '"'"'kill "${pids[@]}" 2>/dev/null || true; wait'"'"' EXIT
        # count FILTER: the packets of the capture so far that FILTER shows (dumpcap writes
        # each one out as it comes).
        count() { tshark -r "$work/real.pcap" -Y "$1" 2>/dev/null | wc -l; }
        # dumpcap says it is capturing before its filter takes packets: a marker to another
        # port, sent until the capture holds it, shows that it does. The duration bounds the
        # capture should anything go missing.
        dumpcap -q -i lo -f "udp port 8738 or udp port 8739" -a duration:120 -w "$work/real.pcap" \
            2>"$work/capture.log" &
        pids+=($!)
        for _ in $(seq 600); do
            [ -s "$work/real.pcap" ] && echo marker >/dev/udp/127.0.0.9/8739 &&
                [ "$(count udp.port==8739)" -gt 0 ] && break
            sleep 0.1
        done
        [ "$(count udp.port==8739)" -gt 0 ]
        start_emulator "$work/emulator.log" "$4" --bind 127.0.0.2 --exit-after 1
        pids+=("$emulator_pid")
        "$3" --yes 127.0.0.2 10.1.2.100 >/dev/null
        wait "${pids[1]}"
        # The request and its acknowledgement on record, the capture ends.
        for _ in $(seq 600); do [ "$(count udp.port==8738)" -ge 2 ] && break; sleep 0.1; done
        kill -INT "${pids[0]}" 2>/dev/null || true
        wait "${pids[0]}"
        pids=()
    ' _ "$(dirname "$0")/../support/emulator.sh" "$work" "$setip" "$emulator"
    summary=$(Decode -r "$work/real.pcap" -Y udp.port==8738 -T fields -E separator=' ' \
        -e krt40.type -e krt40.new_address -e krt40.address_check.status \
        -e krt40.request_check.status | sed 's/ *$//')
    expected=$'set-address request 10.1.2.100 valid valid\nacknowledgement'
    if [ "$summary" != "$expected" ]; then
        echo "FAIL: real exchange dissected as:"
        echo "$summary"
        fail=1
    fi
else
    echo "note: the real exchange is captured only as root, in a namespace of its own"
fi
[ $fail = 0 ] && echo "dissector: ok"
exit $fail
