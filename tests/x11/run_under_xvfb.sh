#!/bin/bash
# Runs a command on a fresh Xvfb screen with openbox managing it, and returns the command's
# exit code. Failing to bring up the X server or the window manager is a failure, never a skip.
#
#   run_under_xvfb.sh WIDTHxHEIGHT -- command [args...]
set -u

readonly start_timeout_s=10
readonly start_failure=125

usage() {
    echo "usage: $0 WIDTHxHEIGHT -- command [args...]" >&2
    exit 2
}

[[ $# -ge 3 && $1 =~ ^[0-9]+x[0-9]+$ && $2 == "--" ]] || usage
geometry=$1
shift 2

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh" || exit "$start_failure"
require_tools "$0" "$start_failure" Xvfb openbox xprop

workdir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-run.XXXXXX")
xvfb_pid=""
openbox_pid=""
command_pid=""

stop_pid() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    return 0
}

cleanup() {
    stop_pid "$command_pid"
    stop_pid "$openbox_pid"
    stop_pid "$xvfb_pid"
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail_start() {
    echo "$0: $1" >&2
    for log in "$workdir"/*.log; do
        [[ -s $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit "$start_failure"
}

# Polls a condition every 20 ms until it holds, the given process dies, or time runs out.
wait_for() {
    local pid=$1
    shift
    local deadline=$((SECONDS + start_timeout_s))
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || return 1
        ((SECONDS < deadline)) || return 1
        sleep 0.02
    done
}

# The number is complete once its line ends.
display_known() { (($(wc -l <"$workdir/display") >= 1)); }

# The window manager announces itself on the root window once it manages the screen.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

: >"$workdir/display"
# Xvfb picks a free display itself and writes its number to the descriptor once it listens.
Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset \
    3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for "$xvfb_pid" display_known || fail_start "Xvfb did not start"
export DISPLAY=":$(tr -d '\n' <"$workdir/display")"

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
openbox_pid=$!
wait_for "$openbox_pid" wm_ready || fail_start "openbox did not start on $DISPLAY"

# A private runtime directory, as a session of its own has (Qt warns without one): the
# program's one-copy lock lives there, so a copy that runs on the desktop, or on another test
# screen, never answers for the one under test.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The command runs in the background so that a signal to this script stops it at once.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
