#!/usr/bin/env bash
# The fuzz layer: builds the harnesses with clang, ASan and UBSan and runs each for
# FUZZ_SECONDS (default 60) from the committed corpus, as many at once as there are cores. A
# harness that cannot be built, has no corpus or stops on an input fails the command.
set -euo pipefail
source "$(dirname "$0")/fuzz_common.sh"
seconds=${FUZZ_SECONDS:-60}
[ ${#fuzz_names[@]} -gt 0 ] || { echo "fuzz layer has no harnesses: failing" >&2; exit 1; }
build_fuzzers

# Each harness runs in the background; its result is read once it has ended.
report() {
    local name=$1 pid=$2 log="$fuzz_build/fuzz_$1.ci.log"
    if wait "$pid"; then
        echo "fuzz_$name: ok, $(grep -o 'number_of_executed_units: [0-9]*' "$log" | tail -1)"
    else
        echo "fuzz_$name: FAILED" >&2
        tail -40 "$log" >&2
        status=1
    fi
}

status=0
slots=$(nproc)
running_names=()
running_pids=()
for name in "${fuzz_names[@]}"; do
    if [ ${#running_pids[@]} -ge "$slots" ]; then
        report "${running_names[0]}" "${running_pids[0]}"
        running_names=("${running_names[@]:1}")
        running_pids=("${running_pids[@]:1}")
    fi
    run_fuzzer "$name" "$seconds" "$fuzz_build/fuzz_$name.ci.log" &
    running_names+=("$name")
    running_pids+=($!)
done
for i in "${!running_pids[@]}"; do report "${running_names[$i]}" "${running_pids[$i]}"; done
exit $status
