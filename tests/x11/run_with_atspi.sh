#!/bin/bash
# Runs a command in a D-Bus session of its own with an accessibility (AT-SPI) bus, Qt's bridge
# switched on, so that a test can read what assistive tools see of the program. Failing to
# bring up the session or the bus is a failure, never a skip.
#
#   run_with_atspi.sh command [args...]
set -u

readonly start_failure=125
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/lib.sh" || exit "$start_failure"
require_tools "$0" "$start_failure" dbus-run-session /usr/libexec/at-spi-bus-launcher \
    /usr/bin/python3
if ! /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")'; then
    echo "$0: python3-gi or gir1.2-atspi-2.0 is missing: run scripts/install-deps.sh" >&2
    exit "$start_failure"
fi

# Once more inside a session bus of its own, which ends with it.
if [[ -z ${TRELVO_ATSPI_SESSION:-} ]]; then
    TRELVO_ATSPI_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

launcher_pid=""
command_pid=""
cleanup() {
    for pid in $command_pid $launcher_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
# Qt looks for the bus once, as it starts: it must be there before.
/usr/bin/python3 "$here/atspi_tree.py" --wait-bus || exit "$start_failure"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
