#!/usr/bin/env bash
# The sanitizer layer: the unit and widget tests built with AddressSanitizer and UBSan in
# build-asan. Qt is Debian's uninstrumented build; only the project's code is instrumented.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-asan"
. "$top/scripts/lib.sh"
cmake -S "$top" -B "$build" "${sanitizer_build_options[@]}" -DTRELVO_SANITIZE=ON \
    -DTRELVO_WERROR=ON -DTRELVO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target unit_tests widgets_tests
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
exec "$top/scripts/ctest_layers.sh" "$build" "asan " unit widgets
