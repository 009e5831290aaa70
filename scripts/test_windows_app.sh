#!/usr/bin/env bash
# Test layer "windows-app": the Windows program as shipped. Builds the zip with
# scripts/build_windows.sh (Qt for Windows from its cache, or built into it the first time),
# checks what the zip holds and what the exe imports, relinks the exe from the zip's relink
# kit, then runs tests/windows_app under Wine on a fresh Xvfb screen with openbox: the zip
# unpacked into a fresh folder and the exe observed through the X server.
#
#   scripts/test_windows_app.sh [LINUX_BUILD_DIR] [GoogleTest arguments]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
linux_build="${1:-$top/build-test}"
shift || true
work="$top/build-windows-app"
zip="$top/dist/trelvo-crosshair-windows-x64.zip"

. "$top/scripts/lib.sh"
require_tools "test layer 'windows-app'" 1 wine wineserver Xvfb openbox unzip \
    x86_64-w64-mingw32-objdump

fail() {
    echo "test layer 'windows-app' failed: $1" >&2
    exit 1
}

qt_prefix=$("$top/scripts/build_windows.sh" | tee >(cat >&2) | sed -n 's/^qt-prefix: //p')
[ -f "$zip" ] || fail "no $zip"

# The Wine prefix is kept from run to run; it takes a while to make.
rm -rf "$work/unpacked" "$work/relinked"
mkdir -p "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
app="$work/unpacked/trelvo-crosshair"
for f in trelvo_crosshair.exe README.txt resources/logo.ico licences/LGPL-3.0-only.txt \
         licences/GPL-3.0-only.txt licences/qt-copyright.txt licences/libpng-copyright.txt \
         licences/zlib-copyright.txt relink/relink.sh; do
    [ -f "$app/$f" ] || fail "the zip lacks $f"
done

# A GUI program that needs nothing beside it but Windows' own DLLs.
headers=$(x86_64-w64-mingw32-objdump -p "$app/trelvo_crosshair.exe")
grep -q 'Subsystem.*(Windows GUI)' <<< "$headers" || fail "the exe is not a Windows GUI program"
dlls=$(sed -n 's/^\tDLL Name: //p' <<< "$headers" | sort -f)
echo "trelvo_crosshair.exe: $(stat -c %s "$app/trelvo_crosshair.exe") bytes, imports:" $dlls
while read -r dll; do
    case ${dll,,} in
        qt6* | libstdc++* | libgcc* | libwinpthread* | zlib* | libpng*)
            fail "the exe needs $dll beside it" ;;
    esac
done <<< "$dlls"
# The manifest is UTF-8 text among the exe's resources.
LC_ALL=C grep -qa '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' "$app/trelvo_crosshair.exe" ||
    fail "the exe's manifest does not declare per-monitor DPI awareness"
grep -q 'Resource Directory \[\.rsrc\]' <<< "$headers" ||
    fail "the exe has no resources (icon, version, manifest)"

# The relink kit links the same program again against the Qt it was built with.
# Under the exe's own name, which the link writes into the export table.
mkdir -p "$work/relinked"
(cd "$work/relinked" && sh "$app/relink/relink.sh" "$qt_prefix" trelvo_crosshair.exe) ||
    fail "the relink kit does not link"
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip "$work/relinked/trelvo_crosshair.exe"
cmp -s "$work/relinked/trelvo_crosshair.exe" "$app/trelvo_crosshair.exe" ||
    fail "the relinked exe differs from the shipped one"
echo "the relink kit links an exe identical to the shipped one"

# The key sink: a Wine window that plays the focused game.
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static -Wall -Werror \
    -o "$work/key_sink.exe" "$top/tests/windows_app/key_sink.cpp" -lgdi32

cmake --build "$linux_build" --target windows_app_test -j"$(nproc)" >/dev/null

# Wine's font metrics crash Qt's font engine with some of the fonts installed here (a fault
# of Wine); the test shows Wine Liberation and DejaVu only.
mkdir -p "$work/fontconfig"
cat > "$work/fontconfig/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>CACHE</cachedir>
</fontconfig>
EOF
sed -i "s|CACHE|$work/fontconfig/cache|" "$work/fontconfig/fonts.conf"

echo "== windows-app: the zip's program under $(wine --version)"
status=0
FONTCONFIG_FILE="$work/fontconfig/fonts.conf" \
TRELVO_WINDOWS_ZIP="$zip" TRELVO_KEY_SINK="$work/key_sink.exe" \
WINEPREFIX="$work/wineprefix" "$top/tests/x11/run_under_xvfb.sh" 1920x1080 -- \
    "$top/tests/win32/run_under_wine.sh" --host "$linux_build/tests/windows_app/windows_app_test" "$@" ||
    status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
echo "test layer 'windows-app' passed"
