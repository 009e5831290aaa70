#!/usr/bin/env bash
# Fetches Debian's libpng1.6 source, the version installed if the mirrors still hold it, else
# the newest they offer, and unpacks it with Debian's patches; prints the folder. The fuzz
# build compiles the PNG decoder from it with coverage instrumentation, and the Windows build
# (build_windows_png.sh) for Windows. Cached in ~/.cache/trelvo/libpng.
#
#   fetch_libpng_source.sh
set -euo pipefail
exec "$(dirname "$0")/fetch_debian_source.sh" libpng1.6 libpng-dev libpng
