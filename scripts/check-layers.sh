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

# An include names its folder as "folder/..." or <folder/...>, or reaches it through "../";
# an include through a macro cannot be checked and is refused.
bad=0
while IFS= read -r -d '' file; do
    rel="${file#"$root"/}"
    case "$rel" in
        src/*) from="${rel#src/}"; from="${from%%/*}" ;;
        app/*) from=app ;;
        *) continue ;;
    esac
    [[ -n "${rank[$from]:-}" ]] || { echo "$rel: folder '$from' is not in the layer order"; bad=1; continue; }
    dir="$(dirname "$rel")"
    while IFS= read -r line; do
        num="${line%%:*}"
        arg="${line#*include}"
        arg="${arg#"${arg%%[![:space:]]*}"}"
        case "$arg" in
            \"*) path="${arg#\"}"; path="${path%%\"*}" ;;
            \<*) path="${arg#<}"; path="${path%%>*}" ;;
            *) echo "$rel:$num: an include through a macro cannot be checked: ${arg%%[[:space:]]*}"; bad=1; continue ;;
        esac
        if [[ "$path" == ./* || "$path" == ../* ]]; then
            # Resolved against the including file, then read as a path below src/ or app/.
            path="$(realpath -m --relative-to="$root" "$root/$dir/$path")"
            case "$path" in
                src/*) path="${path#src/}" ;;
                app/*) path="app/${path#app/}" ;;
                *) continue ;;
            esac
        fi
        target="${path%%/*}"
        [[ "$path" == */* ]] || continue
        [[ "$target" == tools ]] && target=app
        [[ -n "${rank[$target]:-}" ]] || continue
        if (( rank[$target] > rank[$from] )); then
            echo "$rel:$num: $from/ includes $target/ (above it)"
            bad=1
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$root/src" "$root/app" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc' \) -print0 2>/dev/null)

if (( bad )); then
    echo "layer check failed: see the folder order in docs/ARCHITECTURE.md"
    exit 1
fi
echo "layer check passed"
