#!/usr/bin/env bash
# The key bench (hotkey_latency, under Xvfb with openbox) and the studio bench of two builds,
# run in turns in one session, so that both meet the same machine: for each figure, the median
# over the rounds of each build and the ratio of the second to the first.
#
#   bench/side_by_side.sh BUILD_A BUILD_B [ROUNDS]     (ROUNDS: 5 unless given)
#
# Each build folder is a configured and built test build (bench/hotkey_latency and
# bench/studio_bench in it). The raw output of every run is kept in side_by_side/ of the
# current folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
builds=("$(cd "$1" && pwd)" "$(cd "$2" && pwd)")
rounds=${3:-5}
out="$PWD/side_by_side"
mkdir -p "$out"
for b in "${builds[@]}"; do
    for p in hotkey_latency studio_bench; do
        [ -x "$b/bench/$p" ] || { echo "side_by_side: no $b/bench/$p" >&2; exit 1; }
    done
done

# One line per figure: "name value" in ms.
figures() {
    awk '
        /read back, its centre pixel: p50/ { print "key, read back, p50", $7; print "key, read back, p99", $10 }
        /as the server.s events announced it: p50/ { print "key, announced, p50", $8; print "key, announced, p99", $11 }
        / ours p50 / {
            name = substr($0, 1, 22); sub(/ +$/, "", name)
            for (i = 1; i < NF; i++) {
                if ($i == "p50" && $(i - 1) == "ours") print "studio, " name ", p50", $(i + 1)
                if ($i == "p99") { print "studio, " name ", p99", $(i + 1); break }
            }
        }' "$1" | sed -E 's/ ([0-9.]+)$/\t\1/'
}

for round in $(seq 1 "$rounds"); do
    for i in 0 1; do
        b=${builds[$i]}
        log="$out/round$round-build$i"
        "$top/tests/x11/run_under_xvfb.sh" 1920x1080 -- "$b/bench/hotkey_latency" > "$log.key" 2>&1 ||
            { echo "side_by_side: hotkey_latency of $b failed (log: $log.key)" >&2; exit 1; }
        QT_QPA_PLATFORM=offscreen "$b/bench/studio_bench" > "$log.studio" 2>&1 ||
            { echo "side_by_side: studio_bench of $b failed (log: $log.studio)" >&2; exit 1; }
        cat "$log.key" "$log.studio" > "$log.all"
        figures "$log.all" | sed "s/^/$i\t/" >> "$out/figures.txt.$$"
        echo "round $round of $rounds: build $i done" >&2
    done
done

python3 - "$out/figures.txt.$$" "${builds[@]}" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    build, name, value = line.rstrip("\n").split("\t")
    rows.setdefault(name, ([], []))[int(build)].append(float(value))
print(f"A: {sys.argv[2]}\nB: {sys.argv[3]}")
# "B above": of all pairs of an A round and a B round, the share where B's figure is the
# higher, ties counting half. Near 0.5 the two builds cannot be told apart by these rounds,
# whatever the ratio of the medians; near 1 (or 0) B is higher (lower) round after round.
print(f"{'figure (ms)':40} {'A median':>10} {'B median':>10} {'B / A':>7} {'B above':>8}   runs")
for name, (a, b) in rows.items():
    ma, mb = statistics.median(a), statistics.median(b)
    ratio = mb / ma if ma else float('nan')
    above = sum((y > x) + 0.5 * (y == x) for x in a for y in b) / (len(a) * len(b))
    print(f"{name:40} {ma:10.3f} {mb:10.3f} {ratio:7.3f} {above:8.2f}   {len(a)}+{len(b)}")
EOF
rm -f "$out/figures.txt.$$"
