#!/usr/bin/env bash
# Plays the real program for MINUTES in one process under Xvfb + openbox with an AT-SPI bus
# (tests/soak/soak.py): seeded random player actions through XTest, the widgets found through
# AT-SPI, a save read back with Python's json module every few minutes and at the end, and
# VmRSS every minute.
#
#   scripts/soak.sh MINUTES [BUILD_DIR]     (BUILD_DIR defaults to build-test of this clone)
#
# Fails on a crash, on data that differs between the program and its file, on an action that
# does not take effect, and on VmRSS growth over 5 MiB after warm-up. Warm-up is the first
# 5 minutes of a run of 10 minutes or more, else its first three quarters (the heap of a
# young process still grows as Qt fills its caches); it begins with every kind of action twice. A BUILD_DIR configured with -DTRELVO_SANITIZE=ON runs with leak checking at
# exit, the program ended by closing its window; there a leak or sanitizer report fails the run
# and RSS growth is printed but not judged (ASan's quarantine keeps freed memory).
# SOAK_SEED=N replays a run's choices; SOAK_KEEP=1 keeps the run folder of a failed run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"

[[ $# -ge 1 && $1 =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "usage: $0 MINUTES [BUILD_DIR]" >&2; exit 2; }
minutes=$1
build=$(cd "${2:-$top/build-test}" 2>/dev/null && pwd) || {
    echo "$0: build directory ${2:-$top/build-test} does not exist" >&2; exit 1; }
exe="$build/trelvo_crosshair"
[[ -x $exe ]] || { echo "$0: $exe is missing: build it with cmake --build $build --target trelvo_crosshair" >&2; exit 1; }

require_tools "$0" 1 dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi; import Xlib' ||
    { echo "$0: python3-gi, gir1.2-atspi-2.0 or python3-xlib is missing: run scripts/install-deps.sh" >&2; exit 1; }

asan=()
if grep -q '^TRELVO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    asan=(--asan)
    # Leaks inside Qt, fontconfig and D-Bus whose stacks never enter the project's code.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$top/tests/soak/lsan.supp:print_suppressions=1"
    export UBSAN_OPTIONS="print_stacktrace=1"
fi

# The program reads and writes its configuration beside the executable: a fresh folder per run.
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvo-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/app"
cp "$exe" "$work/app/"
[[ -d $build/resources ]] && cp -r "$build/resources" "$work/app/"

seed=()
[[ -n ${SOAK_SEED:-} ]] && seed=(--seed "$SOAK_SEED")
set +e
"$top/tests/x11/run_under_xvfb.sh" 1920x1080 -- \
    dbus-run-session -- /usr/bin/python3 "$top/tests/soak/soak.py" \
    --minutes "$minutes" --exe "$work/app/trelvo_crosshair" --work "$work" "${asan[@]}" "${seed[@]}"
status=$?
set -e
if [[ $status -ne 0 && -n ${SOAK_KEEP:-} ]]; then
    keep="${TMPDIR:-/tmp}/trelvo-soak-failed.$$"
    cp -r "$work" "$keep" && echo "$0: run folder kept in $keep" >&2
fi
exit "$status"
