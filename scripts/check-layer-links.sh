#!/usr/bin/env bash
# Fails when a layer's library needs a symbol that only a library above it defines: the code
# below calls up, whatever its includes say (a declaration written out by hand, a macro
# include). Arguments: NAME=ARCHIVE pairs, bottom layer first.
#   scripts/check-layer-links.sh ss_engine=build/libss_engine.a ss_foundation=... ...
set -euo pipefail
(( $# >= 2 )) || { echo "usage: $0 NAME=ARCHIVE NAME=ARCHIVE ..." >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
names=()
for arg in "$@"; do
    name="${arg%%=*}" archive="${arg#*=}"
    [[ -f "$archive" ]] || { echo "no such archive: $archive" >&2; exit 2; }
    names+=("$name")
    # Every definition (weak ones too: an inline function or a template copy counts as
    # available), the strong ones apart, and what the archive's objects leave undefined.
    nm -P --defined-only "$archive" 2>/dev/null | awk 'NF >= 2 && $2 != "U" { print $1 }' | sort -u >"$work/$name.defined"
    nm -P --defined-only "$archive" 2>/dev/null | awk 'NF >= 2 && $2 ~ /^[TDBR]$/ { print $1 }' | sort -u >"$work/$name.strong"
    nm -P --undefined-only "$archive" 2>/dev/null | awk 'NF >= 2 { print $1 }' | sort -u >"$work/$name.undefined"
done

bad=0
: >"$work/below"
for i in "${!names[@]}"; do
    name="${names[$i]}"
    sort -u "$work/below" "$work/$name.defined" -o "$work/below"
    : >"$work/above"
    for (( j = i + 1; j < ${#names[@]}; ++j )); do cat "$work/${names[$j]}.strong" >>"$work/above"; done
    sort -u "$work/above" -o "$work/above"
    # Needed here, defined nowhere at or below this layer, defined above it.
    comm -23 "$work/$name.undefined" "$work/below" | comm -12 - "$work/above" >"$work/up"
    if [[ -s "$work/up" ]]; then
        bad=1
        echo "$name needs symbols defined only above it:"
        c++filt <"$work/up" | head -20 | sed 's/^/  /'
    fi
done

if (( bad )); then
    echo "layer link check failed: see the folder order in docs/ARCHITECTURE.md"
    exit 1
fi
echo "layer link check passed (${names[*]})"
