#!/usr/bin/env bash
# Fetches a Debian source package, the version of the installed binary package if the mirrors
# still hold it, else the newest they offer, and unpacks it with Debian's patches; prints the
# folder. Cached outside the clone (${XDG_CACHE_HOME:-~/.cache}/trelvo/NAME/source), fetched
# through the private apt state of debian_source_apt.sh.
#
#   fetch_debian_source.sh SOURCE_PACKAGE BINARY_PACKAGE NAME
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SOURCE_PACKAGE BINARY_PACKAGE NAME" >&2; exit 2; }
package=$1 binary=$2
cache="${XDG_CACHE_HOME:-$HOME/.cache}/trelvo/$3"
if [ -f "$cache/source/.trelvo-complete" ]; then
    echo "$cache/source"
    exit 0
fi
mkdir -p "$cache/download"
# shellcheck source=scripts/debian_source_apt.sh
. "$(dirname "$0")/debian_source_apt.sh"
state="$cache/apt"
debian_source_apt "$state"
installed=$(dpkg-query -W -f='${Version}' "$binary" 2>/dev/null || true)
cd "$cache/download"
rm -f ./*
if ! { [ -n "$installed" ] && "${apt[@]}" source --download-only "$package=$installed" >/dev/null 2>&1; }; then
    # The security archive keeps only its newest upload; the others of the lists are tried.
    versions=$(for l in "$state"/lists/*Sources*; do /usr/lib/apt/apt-helper cat-file "$l"; done |
        awk -v p="$package" '$1 == "Package:" {on = ($2 == p); next} on && /^Version:/ {print $2}' |
        sort -u -r -V)
    fetched=0
    for v in $versions; do
        rm -f ./*
        if "${apt[@]}" source --download-only "$package=$v" >/dev/null 2>&1; then fetched=1; break; fi
    done
    [ $fetched -eq 1 ] || { echo "fetch_debian_source: no $package source could be fetched" >&2; exit 1; }
fi
rm -rf "$cache/source"
dpkg-source -x ./*.dsc "$cache/source" >/dev/null
touch "$cache/source/.trelvo-complete"
echo "$cache/source"
