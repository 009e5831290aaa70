#!/usr/bin/env bash
# Makes the relink kit of the Windows zip: the program's own object files and libraries as
# built, and relink.sh, the build's own link command with Qt's files taken from a Qt prefix
# of the user's choosing. Qt is linked statically, and the LGPL lets a user link the program
# again with a modified Qt; this is what that needs.
#
#   scripts/windows_relink_kit.sh BUILD_DIR QT_PREFIX OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR QT_PREFIX OUT_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
qt_prefix=$(cd "$2" && pwd)
out=$3

# Ninja prints the link step as ": && COMPILER ARGS... && :".
command=$(ninja -C "$build" -t commands trelvo_crosshair.exe | tail -n1)
command=${command#: && }
# Only the link itself: the build's post-link steps follow it.
command=${command%% && *}
read -r -a words <<< "$command"

rm -rf "$out"
mkdir -p "$out/obj"
args=()
for word in "${words[@]:1}"; do
    case $word in
        -Wl,--out-implib,*) ;;  # an import library of an executable is of no use
        "$qt_prefix"/*) args+=("\"\$QT${word#"$qt_prefix"}\"") ;;
        -o | -*) args+=("$word") ;;
        trelvo_crosshair.exe) args+=('"$OUT"') ;;
        "$build"/*)
            # A library copied into the build's folder (libpng, zlib), named by its full path.
            relative=${word#"$build"/}
            mkdir -p "$out/obj/$(dirname "$relative")"
            cp "$word" "$out/obj/$relative"
            args+=("\"\$KIT/obj/$relative\"")
            ;;
        *)
            if [ -f "$build/$word" ]; then
                mkdir -p "$out/obj/$(dirname "$word")"
                cp "$build/$word" "$out/obj/$word"
                args+=("\"\$KIT/obj/$word\"")
            else
                args+=("$word")
            fi
            ;;
    esac
done

{
    echo '#!/bin/sh'
    echo '# Links trelvo_crosshair.exe again from the object files beside this script and the'
    echo '# static Qt for Windows in QT_PREFIX (same version, built with MinGW-w64).'
    echo '#   relink.sh QT_PREFIX [OUTPUT.exe]'
    echo 'set -eu'
    echo '[ $# -ge 1 ] || { echo "usage: $0 QT_PREFIX [OUTPUT.exe]" >&2; exit 2; }'
    echo 'QT=$(cd "$1" && pwd)'
    echo 'OUT=${2:-trelvo_crosshair.exe}'
    echo 'KIT=$(cd "$(dirname "$0")" && pwd)'
    echo 'CXX=${CXX:-x86_64-w64-mingw32-g++-posix}'
    echo "exec \"\$CXX\" ${args[*]}"
} > "$out/relink.sh"
chmod +x "$out/relink.sh"

cat > "$out/README.txt" <<'EOF'
Relinking Trelvo Crosshair with your own Qt
===========================================
obj\        the program's object files and static libraries, as they were built
relink.sh   the link command that made trelvo_crosshair.exe, with Qt's files taken
            from a Qt prefix you name

1. Build qtbase 6.4.2 for 64-bit Windows as a static library with MinGW-w64 (the
   configure options used for this program are in qt-source\configure-options.txt).
2. From Linux or MSYS2, with the MinGW-w64 compiler on the PATH:
       sh relink.sh C:/path/to/your/qt my_trelvo_crosshair.exe
   CXX names another compiler driver, if yours is not x86_64-w64-mingw32-g++-posix.
3. Put the new executable in place of trelvo_crosshair.exe.
EOF
