#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test layer:
# unit, widgets (offscreen platform), x11 (Xvfb with openbox, started per test), deb (the
# Debian package, its program started from an unpacked root) and soak (the real program played
# for two minutes); then the bind and hook tests under ThreadSanitizer, the
# unit and widget tests under ASan and UBSan, each fuzz harness for a minute, win32 (the Windows
# core built with mingw-w64 and run under Wine), and windows-app (the Windows program's zip run
# under Wine).
# A layer that has no test to run fails the command. Each layer's wall time is printed at
# the end; Qt for Windows, when it is missing, is built beside them from the start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
"$top/scripts/install-deps.sh"

# Every build goes through ccache (the set-up installs it): a clone in another folder reuses
# what an earlier run compiled. The objects' debug paths may then name that folder.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
fi
# Display-free and offscreen tests share nothing, so they run side by side.
export TRELVO_CTEST_JOBS=$(nproc)

# Qt for Windows, on a machine that has not built it yet, is the longest step of all (half an
# hour on two cores) and only the windows-app layer needs it: it is built from the start at a
# low priority, in the time the other layers leave the cores idle (waiting for a display, a
# Wine server, a fuzzer's or the soak's clock), and that layer waits for it. With the cache in
# place this ends at once.
qt_log="$top/build-qt-windows.log"
nice -n 15 "$top/scripts/build_windows.sh" --qt-only > "$qt_log" 2>&1 &
qt_pid=$!
qt_windows() {
    local result=0
    wait "$qt_pid" || result=$?
    grep -v '^   Qt for Windows: \[' "$qt_log" || true
    [ "$result" -eq 0 ] || echo "Qt for Windows was not built (log above: $qt_log)" >&2
    return "$result"
}

status=0
layers=()
# Runs one layer, timing it; a failing layer fails the command but the others still run.
layer() {
    local name=$1
    shift
    local start=$SECONDS result=passed
    "$@" || { status=1; result=FAILED; }
    layers+=("$(printf '%-12s %5d s  %s' "$name" $((SECONDS - start)) "$result")")
}

# Line tables only, as the tests' own objects have: a backtrace still names file and line, and
# the program's objects compile a fifth faster.
build_main() {
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_WERROR=ON \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" &&
        cmake --build "$build" -j"$(nproc)"
}
layer build build_main
layer unit "$top/scripts/ctest_layers.sh" "$build" "" unit
layer widgets "$top/scripts/ctest_layers.sh" "$build" "" widgets
layer x11 "$top/scripts/ctest_layers.sh" "$build" "" x11
# The Debian package of the program just built, its contents checked, and its program run as
# installed.
layer deb "$top/scripts/test_deb.sh" "$build"
# The real program played for two minutes through XTest and AT-SPI (an hour: see the README).
layer soak "$top/scripts/soak.sh" 2 "$build"
# The bind and hook tests under ThreadSanitizer, in a build of their own.
layer tsan "$top/scripts/test_tsan.sh"
echo "== asan: unit and widgets under AddressSanitizer and UBSan"
layer asan "$top/scripts/test_asan.sh"
echo "== fuzz: each harness for ${FUZZ_SECONDS:-60} s"
layer fuzz "$top/scripts/test_fuzz.sh"
layer win32 "$top/scripts/test_win32.sh"
windows_app() { qt_windows && "$top/scripts/test_windows_app.sh" "$build"; }
layer windows-app windows_app

echo "== wall time per layer"
printf '%s\n' "${layers[@]}"
echo "total        $SECONDS s"
exit $status
