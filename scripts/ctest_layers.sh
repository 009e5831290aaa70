#!/usr/bin/env bash
# Runs the CTest layers named by label in one build; a layer with no tests fails.
#
#   ctest_layers.sh BUILD_DIR HEADING_PREFIX LAYER...
# TRELVO_CTEST_JOBS runs that many test programs at once in the layers unit and widgets; X11
# tests always run one at a time, each on a screen of its own.
set -uo pipefail
build=$1
prefix=$2
shift 2
status=0
for layer in "$@"; do
    count=$(ctest --test-dir "$build" -N -L "^${layer}\$" | sed -n 's/^Total Tests: //p')
    if [ "${count:-0}" -eq 0 ]; then
        echo "${prefix}test layer '$layer' has no tests: failing" >&2
        status=1
        continue
    fi
    echo "== ${prefix}$layer: $count test programs"
    jobs=1
    [[ $layer == unit || $layer == widgets ]] && jobs=${TRELVO_CTEST_JOBS:-1}
    ctest --test-dir "$build" -L "^${layer}\$" -j"$jobs" --output-on-failure || status=1
done
exit $status
