# Shared by the project's scripts; sourced, never run:
#   . "$top/scripts/lib.sh"

# require_tools WHO STATUS TOOL...: each TOOL is a command on PATH or the path of an
# executable. When any is missing, says which under WHO's name on stderr (all of them, so
# that one run of scripts/install-deps.sh mends them) and exits with STATUS.
require_tools() {
    local who=$1 status=$2 tool
    local missing=()
    shift 2
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "$who: not installed: ${missing[*]}: failing (scripts/install-deps.sh installs them)" >&2
    exit "$status"
}

# The configure options of the sanitizer and fuzz trees: -O1, as the sanitizers' and
# libFuzzer's own guides build, and line tables only, so that a report still names function,
# file and line while these trees, which a fresh machine compiles beside the test build,
# compile in less time.
sanitizer_build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
                         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                         "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
