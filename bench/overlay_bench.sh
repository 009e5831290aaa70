#!/bin/bash
# Start-up time, memory and idle cost of the real program on its own Xvfb screen with openbox.
# Prints each figure beside its budget; fails only when a figure could not be measured.
#
#   overlay_bench.sh [--centre-on VALUE] [--games] [PROGRAM]
#                                  (default: build-x11/trelvo_crosshair of this checkout)
#
# With --centre-on the program runs from a fresh folder whose trelvo_settings.json holds
# "centre_on": VALUE ("primary", "active_window" or a screen's name). With "active_window" a
# window of another client has the focus through the idle measurement, once the crosshair has
# come onto it, so that the program follows it the whole time. --games adds a game rule that
# names that window (WM_CLASS "benchgame") and implies --centre-on active_window: both users
# of the active window, the centring and the game rules, follow it while idle.
set -u

readonly here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly repo=$(cd "$here/.." && pwd)
readonly start_runs=5
readonly idle_seconds=10
readonly settle_seconds=1

if [[ ${1:-} != --on-display ]]; then
    exec bash "$repo/tests/x11/run_under_xvfb.sh" 1920x1080 -- \
        bash "${BASH_SOURCE[0]}" --on-display "$@"
fi
shift
centre_on=""
if [[ ${1:-} == --centre-on ]]; then
    [[ -n ${2:-} ]] || { echo "overlay_bench: --centre-on needs a value" >&2; exit 2; }
    centre_on=$2
    shift 2
fi
games=""
if [[ ${1:-} == --games ]]; then
    games=yes
    centre_on=${centre_on:-active_window}
    [[ $centre_on == active_window ]] ||
        { echo "overlay_bench: --games needs --centre-on active_window" >&2; exit 2; }
    shift
fi
program=$(realpath "${1:-$repo/build-x11/trelvo_crosshair}")
[[ -x $program ]] || { echo "overlay_bench: no program at $program" >&2; exit 1; }

workdir=$(mktemp -d "${TMPDIR:-/tmp}/overlay-bench.XXXXXX")
program_pid=""
game_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

if [[ -n $centre_on ]]; then
    # A copy keeps its files beside itself, so the settings written here are the ones it reads.
    mkdir "$workdir/app"
    cp "$program" "$workdir/app/"
    [[ -d $(dirname "$program")/resources ]] && cp -r "$(dirname "$program")/resources" "$workdir/app/"
    if [[ -n $games ]]; then
        printf '{"centre_on": "%s", "games": [%s]}\n' "$centre_on" \
            '{"match": "benchgame", "profile": "Default"}' >"$workdir/app/trelvo_settings.json"
    else
        printf '{"centre_on": "%s"}\n' "$centre_on" >"$workdir/app/trelvo_settings.json"
    fi
    program=$workdir/app/$(basename "$program")
fi

probe=$workdir/overlay_probe
g++ -std=c++20 -O2 -Wall -Wextra -Werror "$here/overlay_probe.cpp" -lX11 -o "$probe" ||
    { echo "overlay_bench: cannot build the probe" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# Sum of both context-switch counts over every thread: each one is a wake-up or a preemption.
context_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

# utime + stime in clock ticks; the command name may hold spaces, so fields count from ')'.
cpu_ticks() { sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'; }

threads_that_woke() {
    local pid=$1 before=$2
    for task in /proc/"$pid"/task/*; do
        local tid=${task##*/}
        local now
        now=$(awk '/ctxt_switches:/ { n += $2 } END { print n + 0 }' "$task/status")
        local was=$(awk -v t="$tid" '$1 == t { print $2 }' "$before")
        ((now != ${was:-0})) && printf '    %-16s %d\n' "$(cat "$task/comm")" $((now - ${was:-0}))
    done
}

per_thread_switches() {
    for task in /proc/"$1"/task/*; do
        awk -v t="${task##*/}" '/ctxt_switches:/ { n += $2 } END { print t, n + 0 }' \
            "$task/status"
    done
}

echo "program: $program"
echo "screen:  1920x1080 on Xvfb $DISPLAY with openbox"
[[ -n $centre_on ]] && echo "centre on: $centre_on"
[[ -n $games ]] && echo "games: a rule for the game window"

times=()
for ((i = 0; i < start_runs; ++i)); do
    t=$("$probe" launch "$program") || { echo "overlay_bench: start not measured" >&2; exit 1; }
    times+=("$t")
done
start_ms=$(printf '%s\n' "${times[@]}" | median)
printf 'start -> first overlay frame: median %s ms of %d runs (%s)   budget <= 300 ms\n' \
    "$start_ms" "$start_runs" "${times[*]}"

"$program" &
program_pid=$!
"$probe" wait || { echo "overlay_bench: the program did not come up" >&2; exit 1; }
if [[ $centre_on == active_window ]]; then
    "$probe" game 600 300 640 480 >"$workdir/game" &
    game_pid=$!
    for ((i = 0; i < 200; ++i)); do
        grep -q ready "$workdir/game" && break
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    grep -q ready "$workdir/game" ||
        { echo "overlay_bench: the crosshair did not follow the game window" >&2; exit 1; }
    echo "game window: 640x480 focused, the crosshair on its centre"
fi
sleep "$settle_seconds"
rss_kib=$(awk '/^VmRSS:/ { print $2 }' /proc/"$program_pid"/status)
[[ -n $rss_kib ]] || { echo "overlay_bench: no VmRSS" >&2; exit 1; }
awk -v k="$rss_kib" 'BEGIN { printf "RSS with the control window shown: %.1f MiB   budget <= 40 MiB\n", k / 1024 }'

switches_before=$(context_switches "$program_pid")
ticks_before=$(cpu_ticks "$program_pid")
per_thread_switches "$program_pid" >"$workdir/threads"
sleep "$idle_seconds"
switches_after=$(context_switches "$program_pid")
ticks_after=$(cpu_ticks "$program_pid")
kill -0 "$program_pid" 2>/dev/null || { echo "overlay_bench: the program ended" >&2; exit 1; }

hz=$(getconf CLK_TCK)
printf 'idle %d s: %d wake-ups (context switches, all threads)   budget 0\n' \
    "$idle_seconds" $((switches_after - switches_before))
threads_that_woke "$program_pid" "$workdir/threads"
awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v s="$idle_seconds" \
    'BEGIN { printf "idle %d s: %.2f %% CPU (%d ticks of 1/%d s)   budget 0 %%\n", s, 100 * t / hz / s, t, hz }'
