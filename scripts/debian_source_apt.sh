# Sourced by the scripts that fetch Debian source packages. debian_source_apt STATE sets the
# array `apt` to an apt-get with a private state in STATE whose lists are the system's own
# Debian entries as deb-src, so that the system's sources and lists stay untouched; apt then
# checks each .dsc against the signed Sources index, and dpkg-source each file against the
# .dsc. The lists are brought up to date. Fails when /etc/apt names no Debian mirror.
debian_source_apt() {
    local state=$1 found=0 f
    mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        grep -q '^URIs:.*debian' "$f" || continue
        sed 's/^Types:.*/Types: deb-src/' "$f" > "$state/parts/$(basename "$f")"
        found=1
    done
    if [ -f /etc/apt/sources.list ] && grep -q '^deb .*debian' /etc/apt/sources.list; then
        grep '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$state/parts/list.list"
        found=1
    fi
    if [ $found -eq 0 ]; then
        echo "$(basename "$0"): no Debian mirror in /etc/apt to fetch sources from" >&2
        return 1
    fi
    apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$state/parts"
         -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache"
         -o APT::Sandbox::User=root)
    "${apt[@]}" update >/dev/null
}
