#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test layer:
# unit, widgets (offscreen platform), x11 (Xvfb with openbox, started per test) and win32
# (the Windows core built with mingw-w64 and run under Wine).
# A layer that has no test to run fails the command.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_WERROR=ON
cmake --build "$build" -j"$(nproc)"

status=0
for layer in unit widgets x11; do
    count=$(ctest --test-dir "$build" -N -L "^${layer}\$" | sed -n 's/^Total Tests: //p')
    if [ "${count:-0}" -eq 0 ]; then
        echo "test layer '$layer' has no tests: failing" >&2
        status=1
        continue
    fi
    echo "== $layer: $count test programs"
    ctest --test-dir "$build" -L "^${layer}\$" --output-on-failure || status=1
done
"$top/scripts/test_win32.sh" || status=1
exit $status
