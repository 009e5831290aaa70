#!/usr/bin/env bash
# scripts/lib.sh's require_tools in a subshell per case: the exit status it ends with (or
# that it lets the script go on), and which tools its message names, on a PATH of a scratch
# folder holding two commands.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/require-tools.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
for name in present other; do printf '#!/bin/sh\n' > "$scratch/bin/$name"; chmod +x "$scratch/bin/$name"; done
printf 'data\n' > "$scratch/plain"
chmod -x "$scratch/plain"

failures=0
# check NAME STATUS NAMED NOT_NAMED -- TOOL...: require_tools "who" 7 TOOL... ends with STATUS
# (0: the script went on), its stderr names each of NAMED and none of NOT_NAMED.
check() {
    local name=$1 want_status=$2 named=$3 not_named=$4
    shift 5
    local err status
    err=$( (PATH="$scratch/bin"; . "$top/scripts/lib.sh"; require_tools who 7 "$@"; exit 0) 2>&1 >/dev/null)
    status=$?
    local ok=1 word
    [ "$status" -eq "$want_status" ] || ok=0
    for word in $named; do [[ " $err " == *" $word"[:\ ]* ]] || ok=0; done
    for word in $not_named; do [[ " $err " == *"$word"* ]] && ok=0; done
    if [ "$want_status" -ne 0 ] && [[ $err != who:* ]]; then ok=0; fi
    if [ "$ok" -eq 1 ]; then
        echo "ok   $name"
    else
        echo "FAIL $name: status $status (want $want_status), stderr: $err"
        failures=$((failures + 1))
    fi
}

check "all there"                        0 ""              "present other" -- present other
check "no tools asked for"               0 ""              ""              --
check "one missing"                      7 "absent"        "present"       -- present absent
check "every missing one named"          7 "absent gone"   "present other" -- absent present gone other
check "an executable's path"             0 ""              ""              -- "$scratch/bin/present"
check "a path that is not executable"    7 "$scratch/plain" "present"      -- present "$scratch/plain"
check "a path to nothing"                7 "$scratch/none" ""              -- "$scratch/none"

# The status asked for is the one the script ends with (run_under_xvfb.sh's 125, for one).
status=0
(PATH="$scratch/bin"; . "$top/scripts/lib.sh"; require_tools who 125 absent; exit 0) 2>/dev/null || status=$?
if [ "$status" -eq 125 ]; then echo "ok   the status given"; else echo "FAIL the status given: $status"; failures=$((failures + 1)); fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
