#!/bin/bash
# Runs a Windows test executable under Wine on the current X display and returns its exit
# code. The Wine prefix lives in the build folder (WINEPREFIX, required); the first start
# creates it. Its wineserver is stopped afterwards through wineserver itself.
#
#   WINEPREFIX=<build>/wineprefix run_under_wine.sh TEST.exe [args...]
#   WINEPREFIX=<build>/wineprefix run_under_wine.sh --host PROGRAM [args...]
# With --host, PROGRAM is a Linux program that starts Wine programs itself in that prefix.
set -u

readonly test_timeout_s=600

[[ $# -ge 1 && -n ${WINEPREFIX:-} ]] || { echo "usage: WINEPREFIX=DIR $0 TEST.exe [args...]" >&2; exit 2; }
[[ -n ${DISPLAY:-} ]] || { echo "$0: Wine needs an X display for windows and hooks" >&2; exit 2; }
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh" || exit 125
require_tools "$0" 125 wine wineboot wineserver

export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko: the prefix is made without asking to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop_wineserver() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    return 0
}
trap stop_wineserver EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$WINEPREFIX"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "creating the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi

if [[ $1 == --host ]]; then
    shift
    timeout --kill-after=10 "$test_timeout_s" "$@"
else
    timeout --kill-after=10 "$test_timeout_s" wine "$@"
fi
