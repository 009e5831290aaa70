#!/usr/bin/env bash
# Builds the Debian package dist/trelvo-crosshair_<version>_amd64.deb from a Release build of
# the program alone, in a build folder of its own (build-deb; TRELVO_DEB_BUILD overrides it).
# With TRELVO_DEB_FROM=BUILD_DIR it packages the program of that configured build instead,
# without configuring it again (the test command packages the program it has just tested).
# Its Depends come from dpkg-shlibdeps (dpkg-dev), which CPack runs on what `file` calls an
# ELF executable; scripts/install-deps.sh installs both.
#
#   scripts/package_deb.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
build="${TRELVO_DEB_BUILD:-$top/build-deb}"
dist="$top/dist"

require_tools "$0" 1 cmake cpack dpkg-deb dpkg-shlibdeps file

if [[ -n ${TRELVO_DEB_FROM:-} ]]; then
    build=$TRELVO_DEB_FROM
    [[ -f $build/CPackConfig.cmake ]] || { echo "$0: $build is not a configured build" >&2; exit 1; }
else
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRELVO_TESTS=OFF -DTRELVO_BENCH=OFF \
        -DTRELVO_WERROR=ON >/dev/null
fi
# Absolute: CPack runs inside it and is told where to write.
build=$(cd "$build" && pwd)
cmake --build "$build" -j"$(nproc)" --target trelvo_crosshair trelvo_theme_icons
mkdir -p "$dist"
# CPack writes its package and its staging tree under the build folder; only the .deb is kept.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="trelvo-crosshair_${version}_$(dpkg --print-architecture).deb"
# A package left by an earlier run must not pass for this one.
rm -f "$build/package/$deb"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
[[ -f $build/package/$deb ]] || { echo "$0: cpack made no $deb" >&2; exit 1; }
cp "$build/package/$deb" "$dist/$deb"
echo "$dist/$deb"
