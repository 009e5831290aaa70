#!/usr/bin/env bash
# Builds the Windows program on Linux and packs dist/trelvo-crosshair-windows-x64.zip.
#
# Qt for Windows is cross-built once from Debian's own qt6-base source (the version of the
# installed host Qt, whose moc, rcc and uic it uses) with mingw-w64, statically, into a cache
# outside the clone: ${XDG_CACHE_HOME:-~/.cache}/trelvo/qt-windows/<key>, where the key is the
# package version, the compiler's version and a hash of the configure options, the patches and
# the toolchain. A second run with the cache in place only builds the program.
#
#   scripts/build_windows.sh            Qt (when missing), the program, the zip
#   scripts/build_windows.sh --qt-only  Qt (when missing) only
#
# Prints the Qt prefix in use as its last line "qt-prefix: DIR".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/trelvo"
build="${TRELVO_WINDOWS_BUILD:-$top/build-windows}"
dist="$top/dist"
jobs=$(nproc)
# shellcheck source=scripts/debian_source_apt.sh
. "$top/scripts/debian_source_apt.sh"

. "$top/scripts/lib.sh"
require_tools build_windows 1 cmake ninja x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
    dpkg-source apt-get zip xz

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
compiler=$(x86_64-w64-mingw32-g++-posix --version | head -n1)
patches=("$top/cmake/qt-windows/"*.patch)

# Only what the program uses; every feature off here is code neither built nor shipped.
qt_options=(
    -release -static -static-runtime -nomake tests -nomake examples
    -no-pkg-config -no-dbus -no-opengl -no-icu -no-direct2d
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -no-freetype
    -no-feature-sql -no-feature-network -no-feature-xml -no-feature-testlib
    -no-feature-printsupport -no-feature-concurrent -no-feature-vulkan
    -no-feature-tabletevent -no-feature-zstd -no-feature-androiddeployqt
    # The program draws with Fusion, and none of its windows is a main window, a document
    # view or a wizard; Qt's dialogs that it opens (files, colours, input, messages) keep
    # what they are made of.
    -no-feature-style-windowsvista -no-feature-graphicsview -no-feature-graphicseffect
    -no-feature-mdiarea -no-feature-mainwindow -no-feature-dockwidget -no-feature-toolbar
    -no-feature-statusbar -no-feature-menubar -no-feature-calendarwidget
    -no-feature-datetimeedit -no-feature-wizard -no-feature-fontdialog -no-feature-fontcombobox
    -no-feature-progressdialog -no-feature-errormessage -no-feature-undoview -no-feature-columnview
    -no-feature-datawidgetmapper -no-feature-keysequenceedit -no-feature-splashscreen
    -no-feature-lcdnumber -no-feature-dial -no-feature-toolbox -no-feature-commandlinkbutton
    -no-feature-syntaxhighlighter -no-feature-tablewidget -no-feature-treewidget
    -no-feature-textbrowser -no-feature-whatsthis
    -no-feature-textodfwriter -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
    -no-feature-pdf -no-feature-movie -no-feature-gif -no-feature-undocommand
    -no-feature-undostack -no-feature-undogroup -no-feature-sessionmanager
    -no-feature-imageformat_ppm -no-feature-imageformat_xbm
    -no-feature-xmlstream -no-feature-xmlstreamreader -no-feature-xmlstreamwriter
    -no-feature-commandlineparser -no-feature-process -no-feature-sharedmemory
    -no-feature-systemsemaphore -no-feature-mimetype -no-feature-hijricalendar
    -no-feature-jalalicalendar -no-feature-islamiccivilcalendar
)
key=$( {
    echo "$qt_version"
    echo "$compiler"
    printf '%s\n' "${qt_options[@]}"
    cat "${patches[@]}" "$top/cmake/mingw-w64-x86_64.cmake" "$top/cmake/qt-windows/mingw-for-qt.cmake"
} | sha256sum | cut -c1-16)
qt_prefix="$cache/qt-windows/qt6-base-$qt_version-$key"
qt_work="$cache/qt-windows/work-$key"

fetch_source() {
    mkdir -p "$qt_work/source"
    local apt
    debian_source_apt "$qt_work/apt"
    (cd "$qt_work/source" && "${apt[@]}" source --download-only "qt6-base=$qt_version" >/dev/null)
    rm -rf "$qt_work/qtbase"
    (cd "$qt_work/source" && dpkg-source -x ./*.dsc "$qt_work/qtbase" >/dev/null)
    for p in "${patches[@]}"; do
        patch -d "$qt_work/qtbase" -p1 --forward --quiet < "$p"
    done
    touch "$qt_work/qtbase/.trelvo-patched"
}

build_qt() {
    [ -f "$qt_prefix/.complete" ] && return 0
    echo "== Qt for Windows: building $qt_version into $qt_prefix (once per machine)"
    mkdir -p "$qt_work"
    [ -f "$qt_work/qtbase/.trelvo-patched" ] || fetch_source
    local qt_build="$qt_work/build"
    mkdir -p "$qt_build"
    if [ ! -f "$qt_build/build.ninja" ]; then
        (cd "$qt_build" && "$qt_work/qtbase/configure" -prefix "$qt_prefix" -qt-host-path /usr \
            "${qt_options[@]}" -- \
            -DCMAKE_TOOLCHAIN_FILE="$top/cmake/qt-windows/mingw-for-qt.cmake" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) > "$qt_work/configure.log" 2>&1 || {
            tail -n 40 "$qt_work/configure.log" >&2
            echo "build_windows: configuring Qt failed (log: $qt_work/configure.log)" >&2
            exit 1
        }
    fi
    # Ninja's own "[done/total]" lines go to the log; one of them reaches the terminal a minute.
    local log="$qt_work/build.log"
    cmake --build "$qt_build" --parallel "$jobs" > "$log" 2>&1 &
    local pid=$! ticks=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 5
        ticks=$((ticks + 1))
        if [ $((ticks % 12)) -eq 0 ]; then
            local step
            step=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n1 || true)
            echo "   Qt for Windows: ${step:-[starting]} steps after $((ticks * 5 / 60)) min"
        fi
    done
    if ! wait "$pid"; then
        tail -n 40 "$log" >&2
        echo "build_windows: building Qt failed (log: $log)" >&2
        exit 1
    fi
    # Installed where it was configured for; only a finished install is marked complete.
    rm -rf "$qt_prefix"
    cmake --install "$qt_build" > "$qt_work/install.log" 2>&1
    # What the zip's licence folder and the source archive are made of.
    mkdir -p "$qt_prefix/trelvo-source"
    cp "$qt_work/source/"*.dsc "$qt_work/source/"*.tar.* "${patches[@]}" "$qt_prefix/trelvo-source/"
    printf '%s\n' "${qt_options[@]}" > "$qt_prefix/trelvo-source/configure-options.txt"
    cp -r "$qt_work/qtbase/LICENSES" "$qt_prefix/trelvo-source/LICENSES"
    cp "$qt_work/qtbase/debian/copyright" "$qt_prefix/trelvo-source/copyright"
    touch "$qt_prefix/.complete"
    # The build tree is only needed again for another key.
    rm -rf "$qt_work"
    echo "== Qt for Windows: done"
}

build_program() {
    # nlohmann-json is header-only; a copy of its headers and CMake package in a folder of its
    # own, so that nothing else under /usr is seen by the Windows build.
    local deps="$build/deps"
    mkdir -p "$deps/include" "$deps/share/cmake"
    # Copied with their times, so that a second run rebuilds nothing.
    cp -a /usr/include/nlohmann "$deps/include/"
    cp -a /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
    # libpng and zlib from their own cache, copied in so that the relink kit finds them among
    # the build's files.
    local png_prefix
    png_prefix=$("$top/scripts/build_windows_png.sh" | tail -n1)
    rm -rf "$deps/png"
    cp -a "$png_prefix" "$deps/png"
    cmake -S "$top" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DTRELVO_WERROR=ON \
        -DCMAKE_PREFIX_PATH="$qt_prefix;$deps" -DTRELVO_WINDOWS_PNG="$deps/png" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
    cmake --build "$build" --parallel "$jobs"
}

pack() {
    local stage="$build/zip/trelvo-crosshair"
    rm -rf "$build/zip"
    mkdir -p "$stage/resources" "$stage/licences" "$dist"
    # No time in the header (the link puts none either), so that the same sources give the
    # same exe, and the relink kit gives back this very file.
    SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$stage/trelvo_crosshair.exe" \
        "$build/trelvo_crosshair.exe"
    cp "$top/resources/logo.ico" "$stage/resources/"
    cp "$top/packaging/windows/README.txt" "$stage/README.txt"
    cp -r "$qt_prefix/trelvo-source/LICENSES/." "$stage/licences/"
    cp "$qt_prefix/trelvo-source/copyright" "$stage/licences/qt-copyright.txt"
    cp "$build/deps/png/licences/"*.txt "$stage/licences/"
    "$top/scripts/windows_relink_kit.sh" "$build" "$qt_prefix" "$stage/relink"
    # Windows readers expect CRLF in a text file.
    find "$stage" -name '*.txt' -exec sed -i 's/\r*$/\r/' {} +
    rm -f "$dist/trelvo-crosshair-windows-x64.zip"
    (cd "$build/zip" && zip -q -r -9 "$dist/trelvo-crosshair-windows-x64.zip" trelvo-crosshair)
    # Qt's source as built, for the LGPL: Debian's source package and the patches applied.
    rm -rf "$dist/qt-source"
    mkdir -p "$dist/qt-source"
    cp "$qt_prefix/trelvo-source/"*.dsc "$qt_prefix/trelvo-source/"*.tar.* \
       "$qt_prefix/trelvo-source/"*.patch "$qt_prefix/trelvo-source/configure-options.txt" \
       "$dist/qt-source/"
    echo "packed $dist/trelvo-crosshair-windows-x64.zip ($(stat -c %s "$dist/trelvo-crosshair-windows-x64.zip") bytes)"
}

build_qt
if [ "${1:-}" != "--qt-only" ]; then
    build_program
    pack
fi
echo "qt-prefix: $qt_prefix"
