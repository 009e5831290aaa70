#!/usr/bin/env bash
# The fuzz layer: builds the harnesses with clang, ASan and UBSan and runs each for
# FUZZ_SECONDS (default 60) from the committed corpus. A harness that cannot be built, has
# no corpus or stops on an input fails the command.
set -euo pipefail
source "$(dirname "$0")/fuzz_common.sh"
seconds=${FUZZ_SECONDS:-60}
[ ${#fuzz_names[@]} -gt 0 ] || { echo "fuzz layer has no harnesses: failing" >&2; exit 1; }
build_fuzzers
status=0
for name in "${fuzz_names[@]}"; do
    log="$fuzz_build/fuzz_$name.ci.log"
    if run_fuzzer "$name" "$seconds" "$log"; then
        echo "fuzz_$name: ok, $(grep -o 'number_of_executed_units: [0-9]*' "$log" | tail -1)"
    else
        echo "fuzz_$name: FAILED" >&2
        tail -40 "$log" >&2
        status=1
    fi
done
exit $status
