#!/usr/bin/env bash
# Fails when a source file includes a folder above its own. The order, bottom to top:
#   engine -> foundation -> services -> level -> solver -> presentation -> meta -> world -> battle -> app
# A folder may include engine/ and the folders below it; engine/ includes only itself.
# app/ (main and tools) sits on top; tests, benchmarks and fuzzers may include anything.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
order=(engine foundation services level solver presentation meta world battle app)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

bad=0
while IFS= read -r -d '' file; do
    rel="${file#"$root"/}"
    case "$rel" in
        src/*) from="${rel#src/}"; from="${from%%/*}" ;;
        app/*) from=app ;;
        *) continue ;;
    esac
    [[ -n "${rank[$from]:-}" ]] || { echo "$rel: folder '$from' is not in the layer order"; bad=1; continue; }
    while IFS= read -r line; do
        num="${line%%:*}"
        target="${line#*\"}"; target="${target%%/*}"
        [[ -n "${rank[$target]:-}" ]] || continue
        if (( rank[$target] > rank[$from] )); then
            echo "$rel:$num: $from/ includes $target/ (above it)"
            bad=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$file" || true)
done < <(find "$root/src" "$root/app" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0)

if (( bad )); then
    echo "layer check failed: see the folder order in docs/ARCHITECTURE.md"
    exit 1
fi
echo "layer check passed"
