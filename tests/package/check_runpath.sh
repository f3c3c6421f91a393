#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the library search path of every ELF program in the folders given (or of the files
# given): each RPATH or RUNPATH entry must be absolute or start at $ORIGIN. An empty entry, ".",
# or a relative one makes the loader search the folder the program was started from.
# Usage: check_runpath.sh FOLDER|FILE...
set -euo pipefail
fail=0
count=0
while IFS= read -r -d '' file; do
    head -c 4 "$file" | grep -q "ELF" || continue
    count=$((count + 1))
    # readelf prints e.g. "Library runpath: [$ORIGIN/../lib:/opt/lib]".
    while IFS= read -r path; do
        IFS=: read -r -a entries <<<"$path"
        # A trailing colon leaves no array element behind, so it is added by hand.
        [[ "$path" == *: || -z "$path" ]] && entries+=("")
        for entry in "${entries[@]}"; do
            case "$entry" in
                /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
                *) echo "FAIL: $file searches \"$entry\" (path \"$path\")"; fail=1; break ;;
            esac
        done
    done < <(readelf -d "$file" | sed -n 's/.*Library r[a-z]*path: \[\(.*\)\]$/\1/p')
done < <(find "$@" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0)
if [ $count = 0 ]; then
    echo "FAIL: no ELF program found in $*"
    exit 1
fi
[ $fail = 0 ] && echo "runpath: $count programs search only absolute or \$ORIGIN paths"
exit $fail
