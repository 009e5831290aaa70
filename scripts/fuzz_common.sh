# Shared by fuzz.sh and test_fuzz.sh: builds the harnesses with clang in build-fuzz. Every
# folder of tests/fuzz/corpus names a harness fuzz_<folder>, with its dictionary
# tests/fuzz/<folder>.dict when there is one.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_build="$top/build-fuzz"
. "$top/scripts/lib.sh"
fuzz_names=()
for dir in "$top"/tests/fuzz/corpus/*/; do fuzz_names+=("$(basename "$dir")"); done

# Bounds on every input: a picture within the pixel bound is at most 128 MiB, and the
# sanitizers' own bookkeeping comes on top. Writing a 4096 x 4096 picture back as PNG and
# reading it again takes about 20 s under ASan on a busy machine.
fuzz_limits=(-rss_limit_mb=1536 -malloc_limit_mb=512 -timeout=90)

build_fuzzers() {
    local png_source
    png_source=$("$top/scripts/fetch_libpng_source.sh")
    CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_build" "${sanitizer_build_options[@]}" \
        -DTRELVO_FUZZ=ON -DTRELVO_TESTS=OFF -DTRELVO_BENCH=OFF -DTRELVO_WERROR=ON \
        -DTRELVO_PNG_SOURCE="$png_source" >/dev/null
    local targets=()
    for name in "${fuzz_names[@]}"; do targets+=(--target "fuzz_$name"); done
    cmake --build "$fuzz_build" -j"$(nproc)" "${targets[@]}"
}

# run_fuzzer NAME SECONDS LOG [extra libFuzzer flags]: new inputs go to build-fuzz/corpus,
# the committed corpus is only read.
run_fuzzer() {
    local name=$1 seconds=$2 log=$3
    shift 3
    local work="$fuzz_build/corpus/$name" dict=()
    mkdir -p "$work" "$fuzz_build/crashes/$name"
    [ -f "$top/tests/fuzz/$name.dict" ] && dict=(-dict="$top/tests/fuzz/$name.dict")
    ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        QT_QPA_PLATFORM=offscreen \
        "$fuzz_build/tests/fuzz/fuzz_$name" "$work" "$top/tests/fuzz/corpus/$name" \
        "${dict[@]}" "${fuzz_limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$fuzz_build/crashes/$name/" "$@" >"$log" 2>&1
}
