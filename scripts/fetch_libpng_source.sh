#!/usr/bin/env bash
# Fetches Debian's libpng1.6 source, the version installed if the mirrors still hold it, else
# the newest they offer, and unpacks it with Debian's patches; prints the folder. The fuzz
# build compiles the PNG decoder from it with coverage instrumentation. Cached outside the
# clone, fetched through the private apt state of debian_source_apt.sh.
#
#   fetch_libpng_source.sh
set -euo pipefail
cache="${XDG_CACHE_HOME:-$HOME/.cache}/trelvo/libpng"
if [ -f "$cache/source/png.c" ] && [ -f "$cache/source/.trelvo-complete" ]; then
    echo "$cache/source"
    exit 0
fi
mkdir -p "$cache/download"
# shellcheck source=scripts/debian_source_apt.sh
. "$(dirname "$0")/debian_source_apt.sh"
state="$cache/apt"
debian_source_apt "$state"
installed=$(dpkg-query -W -f='${Version}' libpng-dev 2>/dev/null || true)
cd "$cache/download"
rm -f ./*
if ! { [ -n "$installed" ] && "${apt[@]}" source --download-only "libpng1.6=$installed" >/dev/null 2>&1; }; then
    # The security archive keeps only its newest upload; the others of the lists are tried.
    versions=$(for l in "$state"/lists/*Sources*; do /usr/lib/apt/apt-helper cat-file "$l"; done |
        awk '/^Package: libpng1.6$/ {p = 1; next} /^Package:/ {p = 0} p && /^Version:/ {print $2}' |
        sort -u -r -V)
    fetched=0
    for v in $versions; do
        rm -f ./*
        if "${apt[@]}" source --download-only "libpng1.6=$v" >/dev/null 2>&1; then fetched=1; break; fi
    done
    [ $fetched -eq 1 ] || { echo "fetch_libpng_source: no libpng1.6 source could be fetched" >&2; exit 1; }
fi
rm -rf "$cache/source"
dpkg-source -x ./*.dsc "$cache/source" >/dev/null
touch "$cache/source/.trelvo-complete"
echo "$cache/source"
