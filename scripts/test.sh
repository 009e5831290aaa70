#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test layer:
# unit, widgets (offscreen platform) and x11 (Xvfb with openbox, started per test); then the
# bind and hook tests under ThreadSanitizer, the unit and widget tests under ASan and UBSan,
# each fuzz harness for a minute, and win32 (the Windows core built with mingw-w64 and run
# under Wine).
# A layer that has no test to run fails the command.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_WERROR=ON
cmake --build "$build" -j"$(nproc)"

status=0
"$top/scripts/ctest_layers.sh" "$build" "" unit widgets x11 || status=1
# The bind and hook tests under ThreadSanitizer, in a build of their own.
"$top/scripts/test_tsan.sh" || status=1
echo "== asan: unit and widgets under AddressSanitizer and UBSan"
"$top/scripts/test_asan.sh" || status=1
echo "== fuzz: each harness for ${FUZZ_SECONDS:-60} s"
"$top/scripts/test_fuzz.sh" || status=1
"$top/scripts/test_win32.sh" || status=1
exit $status
