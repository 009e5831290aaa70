#!/usr/bin/env bash
# Test layer "win32": the Windows core (src/platform/win32, no Qt) and its tests built with
# mingw-w64 in a CMake build of their own (tests/win32), then run under Wine on a fresh Xvfb
# screen with openbox. Fails when a tool is missing (scripts/install-deps.sh installs them)
# or a test fails.
#
#   scripts/test_win32.sh [GoogleTest arguments, e.g. --gtest_filter=KeyboardHook.*]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TRELVO_WIN32_BUILD:-$top/build-win32}"

. "$top/scripts/lib.sh"
require_tools "test layer 'win32'" 1 cmake pkg-config x86_64-w64-mingw32-g++-posix wine wineserver \
    Xvfb openbox xprop

cmake -S "$top/tests/win32" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# The Qt adapter is compiled only by the Windows build of the program, with Qt for Windows,
# which these machines lack; the Windows compiler still checks it against Qt's own headers.
qt_flags=()
for flag in $(pkg-config --cflags Qt6Widgets); do
    case $flag in
        -I*/mkspecs/*) ;;
        -I*) qt_flags+=(-isystem "${flag#-I}") ;;
        *) qt_flags+=("$flag") ;;
    esac
done
for source in win32_window_effects.cpp win32_shutdown_signals.cpp win32_autostart_adapter.cpp \
    win32_file_system_adapter.cpp \
    win32_active_window_adapter.cpp win32_single_instance_adapter.cpp \
    win32_foreground_stacking.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
        -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0A00 \
        -DQT_NO_KEYWORDS -I"$top/src" "${qt_flags[@]}" "$top/src/platform/win32/$source"
done
echo "the Qt adapter compiles for Windows against Qt $(pkg-config --modversion Qt6Widgets)'s headers"

echo "== win32: the Windows core under $(wine --version)"
status=0
WINEPREFIX="$build/wineprefix" "$top/tests/x11/run_under_xvfb.sh" 1280x1024 -- \
    "$top/tests/win32/run_under_wine.sh" "$build/win32_core_test.exe" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "test layer 'win32' failed (exit code $status)" >&2
    exit 1
fi
echo "test layer 'win32' passed"
