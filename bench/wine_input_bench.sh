#!/usr/bin/env bash
# The Windows program's input path under Wine, on a fresh Xvfb screen with openbox:
# 1. a bound key typed through XTest until the overlay's X window shows the new slot, beside
#    the same kind of press reaching a Wine window (build-test/bench/wine_hotkey_latency with
#    the zip from scripts/build_windows.sh);
# 2. the hook thread's CPU time per 10,000 mouse moves with the mouse registered (hiding while
#    aiming on) and without it (build-win32/wine_mouse_bench.exe, the Windows core alone).
#
#   bench/wine_input_bench.sh [LINUX_BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
linux_build="${1:-$top/build-test}"
work="$top/build-windows-app"
zip="$top/dist/trelvo-crosshair-windows-x64.zip"

"$top/scripts/build_windows.sh" >/dev/null
cmake -S "$top/tests/win32" -B "$top/build-win32" \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >/dev/null
cmake --build "$top/build-win32" --target wine_mouse_bench -j"$(nproc)" >/dev/null
mkdir -p "$work"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static -Wall -Werror \
    -o "$work/key_sink.exe" "$top/tests/windows_app/key_sink.cpp" -lgdi32
cmake --build "$linux_build" --target wine_hotkey_latency -j"$(nproc)" >/dev/null

# Wine's font metrics crash Qt's font engine with some fonts installed here (a fault of Wine):
# Liberation and DejaVu only, as in scripts/test_windows_app.sh.
mkdir -p "$work/fontconfig"
cat > "$work/fontconfig/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$work/fontconfig/cache</cachedir>
</fontconfig>
CONF

export WINE_VERSION
WINE_VERSION=$(wine --version)
FONTCONFIG_FILE="$work/fontconfig/fonts.conf" TRELVO_WINDOWS_ZIP="$zip" TRELVO_KEY_SINK="$work/key_sink.exe" \
WINEPREFIX="$work/wineprefix" "$top/tests/x11/run_under_xvfb.sh" 1920x1080 -- \
    "$top/tests/win32/run_under_wine.sh" --host "$linux_build/bench/wine_hotkey_latency"
WINEPREFIX="$top/build-win32/wineprefix" "$top/tests/x11/run_under_xvfb.sh" 1280x1024 -- \
    "$top/tests/win32/run_under_wine.sh" "$top/build-win32/wine_mouse_bench.exe"
