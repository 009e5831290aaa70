#!/usr/bin/env bash
# Fetches Debian's libpng1.6 source, the version installed if the mirrors still hold it, else
# the newest they offer, and unpacks it with Debian's patches; prints the folder. The fuzz
# build compiles the PNG decoder from it with coverage instrumentation. Cached outside the
# clone; a private apt state leaves the system's sources and lists untouched, apt checks the
# .dsc against the signed Sources index and dpkg-source every file against the .dsc.
#
#   fetch_libpng_source.sh
set -euo pipefail
cache="${XDG_CACHE_HOME:-$HOME/.cache}/trelvo/libpng"
if [ -f "$cache/source/png.c" ] && [ -f "$cache/source/.trelvo-complete" ]; then
    echo "$cache/source"
    exit 0
fi
state="$cache/apt"
mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial" "$cache/download"
found=0
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    grep -q '^URIs:.*debian' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$state/parts/$(basename "$f")"
    found=1
done
if [ -f /etc/apt/sources.list ] && grep -q '^deb .*debian' /etc/apt/sources.list; then
    grep '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$state/parts/list.list"
    found=1
fi
[ $found -eq 1 ] || { echo "fetch_libpng_source: no Debian mirror in /etc/apt" >&2; exit 1; }
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$state/parts"
     -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" -o APT::Sandbox::User=root)
"${apt[@]}" update >/dev/null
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
