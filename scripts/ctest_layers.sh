#!/usr/bin/env bash
# Runs the CTest layers named by label in one build; a layer with no tests fails.
#
#   ctest_layers.sh BUILD_DIR HEADING_PREFIX LAYER...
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
    ctest --test-dir "$build" -L "^${layer}\$" --output-on-failure || status=1
done
exit $status
