#!/bin/bash
# Starts the program on a fresh Xvfb screen with openbox and writes what the screen shows.
#
#   screenshot.sh OUT.png [WIDTHxHEIGHT] [PROGRAM]
#
# PROGRAM defaults to build-x11/trelvo_crosshair of this checkout; the grabber is the
# x11_screenshot built beside it (TRELVO_BUILD_DIR names another build directory).
set -u

readonly here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly window_timeout_s=10

if [[ ${1:-} != --on-display ]]; then
    [[ $# -ge 1 && $# -le 3 ]] || { echo "usage: $0 OUT.png [WIDTHxHEIGHT] [PROGRAM]" >&2; exit 2; }
    build=${TRELVO_BUILD_DIR:-$here/../../build-x11}
    out=$(realpath -m "$1")
    program=$(realpath -m "${3:-$build/trelvo_crosshair}")
    grabber=$(realpath -m "$build/tests/x11/x11_screenshot")
    for tool in "$program" "$grabber"; do
        [[ -x $tool ]] || { echo "$0: $tool is not built" >&2; exit 1; }
    done
    exec bash "$here/run_under_xvfb.sh" "${2:-1920x1080}" -- \
        bash "${BASH_SOURCE[0]}" --on-display "$out" "$program" "$grabber"
fi
out=$2 program=$3 grabber=$4

viewable() { xwininfo -name "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

"$program" &
program_pid=$!
trap 'kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null' EXIT

deadline=$((SECONDS + window_timeout_s))
until viewable "Trelvo Crosshair" && viewable "Trelvo Crosshair Overlay"; do
    kill -0 "$program_pid" 2>/dev/null || { echo "$0: the program ended" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "$0: the program's windows did not show" >&2; exit 1; }
    sleep 0.05
done
"$grabber" --settled "$out" || { echo "$0: cannot write $out" >&2; exit 1; }
echo "$out"
