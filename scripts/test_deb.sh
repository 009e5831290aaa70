#!/usr/bin/env bash
# Test layer "deb": builds the Debian package (scripts/package_deb.sh), checks what it holds
# and declares (tests/deb/check_package.py), unpacks it into a scratch root with dpkg -x and
# starts the program from there under Xvfb with openbox and an AT-SPI bus, with HOME a
# scratch folder and XDG_CONFIG_HOME unset (tests/deb/installed_program.py): its files must
# appear in $HOME/.config/trelvo, and none beside the executable or in the working folder.
#
#   scripts/test_deb.sh [BUILD_DIR]   (package that build's program rather than a Release build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
[[ $# -gt 0 ]] && export TRELVO_DEB_FROM=$1

require_tools "test layer 'deb'" 1 dpkg dpkg-deb apt-cache readelf desktop-file-validate \
    dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3 Xvfb openbox xprop

deb=$("$top/scripts/package_deb.sh" | tee >(cat >&2) | tail -n 1)
echo "== deb: $deb"
dpkg-deb -c "$deb"

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvo-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg -x "$deb" "$root"

status=0
/usr/bin/python3 "$top/tests/deb/check_package.py" "$deb" "$root" "$top" || status=1

mkdir "$work/scratch"
"$top/tests/x11/run_under_xvfb.sh" 1920x1080 -- env -u XDG_CONFIG_HOME \
    dbus-run-session -- /usr/bin/python3 "$top/tests/deb/installed_program.py" \
    --exe "$root/usr/bin/trelvo-crosshair" --scratch "$work/scratch" || status=1

# Whatever the runs wrote, none of it lies beside the executable, anywhere in the unpacked
# tree, or in the working folder.
stray=$( (find "$root" -name 'trelvo_*'; find "$work/scratch/cwd" -mindepth 1) 2>/dev/null)
if [[ -n $stray ]]; then
    echo "FAILED: files outside \$HOME/.config/trelvo:" >&2
    echo "$stray" >&2
    status=1
else
    echo "ok: nothing written beside the executable or in the working folder"
fi
echo "files in \$HOME/.config/trelvo:"
ls -l "$work/scratch/home/.config/trelvo" 2>&1 || status=1

if [[ $status -ne 0 ]]; then
    echo "test layer 'deb' failed" >&2
    exit 1
fi
echo "test layer 'deb' passed"
