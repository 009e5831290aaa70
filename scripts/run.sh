#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the current display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DTRELVO_TESTS=OFF -DTRELVO_BENCH=OFF
cmake --build "$top/build" -j"$(nproc)" --target trelvo_crosshair
exec "$top/build/trelvo_crosshair"
