#!/usr/bin/env bash
# Runs every libFuzzer harness at once for SECONDS (default 600), niced, and prints each one's
# inputs, peak memory and slowest input. Crashes go to build-fuzz/crashes/<harness>/.
set -euo pipefail
source "$(dirname "$0")/fuzz_common.sh"
seconds=${1:-600}
build_fuzzers >/dev/null
pids=()
for name in "${fuzz_names[@]}"; do
    nice -n 10 bash -c "source '$top/scripts/fuzz_common.sh'; \
        run_fuzzer '$name' '$seconds' '$fuzz_build/fuzz_$name.log' -report_slow_units=1" &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    name=${fuzz_names[$i]}
    wait "${pids[$i]}" || { echo "fuzz_$name: FAILED, see $fuzz_build/fuzz_$name.log"; status=1; }
    log="$fuzz_build/fuzz_$name.log"
    echo "fuzz_$name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1)," \
        "$(grep -o 'stat::peak_rss_mb: [0-9]*' "$log" | tail -1)," \
        "slowest $(grep -o 'Slowest unit: [0-9]* s' "$log" | tail -1 || true)"
done
exit $status
