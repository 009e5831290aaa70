#!/usr/bin/env bash
# Cross-builds Debian's libpng1.6 and zlib sources (Debian's patches applied; fetched by
# fetch_debian_source.sh) for 64-bit Windows with mingw-w64 as static libraries, so that the
# Windows program decodes photos row by row as on Linux. Qt for Windows keeps its own zlib
# under prefixed names (z_inflate), so this one, with the plain names, never meets it. Cached
# outside the clone under a key of its own (the versions, the compiler, the flags and this
# script), apart from Qt's: ${XDG_CACHE_HOME:-~/.cache}/trelvo/png-windows/<versions>-<key>,
# with include/ (png.h, pngconf.h, pnglibconf.h), lib/ (libpng16.o, libz.a) and licences/.
#
#   build_windows_png.sh
#
# Prints the prefix as its last line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/trelvo/png-windows"
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
ld=x86_64-w64-mingw32-ld

png_source=$("$top/scripts/fetch_libpng_source.sh" | tail -n1)
zlib_source=$("$top/scripts/fetch_debian_source.sh" zlib zlib1g-dev zlib | tail -n1)
png_version=$(dpkg-parsechangelog -l "$png_source/debian/changelog" -S Version)
zlib_version=$(dpkg-parsechangelog -l "$zlib_source/debian/changelog" -S Version)
# The machine-specific filters are left out (their sources are not compiled); the generic
# code decodes every format.
flags=(-O2 -w -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0 -DPNG_MIPS_MSA_OPT=0
       -DPNG_POWERPC_VSX_OPT=0)
png_files=(png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans
           pngwio pngwrite pngwtran pngwutil)
zlib_files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
            inftrees trees uncompr zutil)
key=$( {
    echo "$png_version" "$zlib_version"
    "$cc" --version | head -n1
    printf '%s\n' "${flags[@]}" "${png_files[@]}" "${zlib_files[@]}"
    cat "$0"
} | sha256sum | cut -c1-16)
# No ':' of an epoch in the folder's name: it would end a path in a search list.
prefix="$cache/libpng-${png_version//:/_}-zlib-${zlib_version//:/_}-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

echo "== libpng $png_version and zlib $zlib_version for Windows: building into $prefix" >&2
mkdir -p "$cache"
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefix/include" "$work/prefix/lib" "$work/prefix/licences" "$work/png" "$work/zlib"
for f in "${zlib_files[@]}"; do
    "$cc" "${flags[@]}" -I"$zlib_source" -c "$zlib_source/$f.c" -o "$work/zlib/$f.o"
done
cp "$png_source/scripts/pnglibconf.h.prebuilt" "$work/prefix/include/pnglibconf.h"
cp "$png_source/png.h" "$png_source/pngconf.h" "$work/prefix/include/"
for f in "${png_files[@]}"; do
    "$cc" "${flags[@]}" -I"$work/prefix/include" -I"$png_source" -I"$zlib_source" \
        -c "$png_source/$f.c" -o "$work/png/$f.o"
done
# Deterministic members (no times, no owners), so that the same sources give the same exe.
(cd "$work/zlib" && "$ar" rcsD "$work/prefix/lib/libz.a" "${zlib_files[@]/%/.o}")
# libpng as one object: linked whole, every libpng symbol is this copy's and Qt's own PNG
# reader uses it too, so the older copy that static Qt carries is never pulled in.
(cd "$work/png" && "$ld" -r -o "$work/prefix/lib/libpng16.o" "${png_files[@]/%/.o}")
cp "$png_source/debian/copyright" "$work/prefix/licences/libpng-copyright.txt"
cp "$zlib_source/debian/copyright" "$work/prefix/licences/zlib-copyright.txt"
rm -rf "$prefix"
mv "$work/prefix" "$prefix"
touch "$prefix/.complete"
echo "$prefix"
