#!/usr/bin/env bash
# The translators' steps of the README, run as written: the template is written, msginit makes
# a new catalogue from it, the build's check and msgfmt -c take a good translation and refuse a
# broken placeholder, and msgmerge brings a catalogue up to date.
#   scripts/check-translations.sh SOURCE_DIR
set -euo pipefail
src="${1:?usage: $0 SOURCE_DIR}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "translations: $*"; exit 1; }
cd "$src"
tools="scripts/po-tools.py"
# The template as the build (and `make pot`) writes it.
pot="$scratch/spiresiege.pot"
python3 "$tools" pot assets/locale/en.po "$pot"
msgfmt -c -o /dev/null "$pot" 2>/dev/null || fail "the template does not compile"

# The README's steps for a new language.
po="$scratch/fr.po"
msginit --input="$pot" --locale=fr_FR.UTF-8 --no-translator --output-file="$po" >/dev/null 2>&1 || fail "msginit failed"
grep -q '^#\. Settings$' "$po" || fail "the new catalogue does not show the English text as a comment"
# A translator's edits: the language's own name and one text with a placeholder.
python3 - "$po" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
for key, value in (("LANGUAGE_NAME", "Français"), ("LEVEL", "NIVEAU {0}"), ("SETTINGS", "Réglages")):
    old = 'msgid "%s"\nmsgstr ""' % key
    assert old in text, key
    text = text.replace(old, 'msgid "%s"\nmsgstr "%s"' % (key, value))
open(path, "w", encoding="utf-8").write(text)
PY
check() { python3 "$tools" check assets/locale/en.po "$1" "$scratch/check.po" && msgfmt -c -o /dev/null "$scratch/check.po" 2>"$scratch/check.log" && msgfmt -c -o "$scratch/fr.mo" "$1" 2>>"$scratch/check.log"; }
check "$po" || { cat "$scratch/check.log"; fail "a good translation was refused"; }
sed 's/^msgstr "NIVEAU {0}"$/msgstr "NIVEAU {0"/' "$po" >"$scratch/broken.po"
grep -q 'NIVEAU {0"' "$scratch/broken.po" || fail "the broken copy was not made"
if check "$scratch/broken.po"; then fail "a broken {0} was not caught"; fi
grep -q "LEVEL" "$scratch/check.po" || fail "the check does not name the key"

# Keys changed later: msgmerge keeps the translations and takes the new template.
msgmerge --quiet --update --backup=none "$po" "$pot" || fail "msgmerge failed"
grep -q 'msgstr "Français"' "$po" || fail "msgmerge lost a translation"
echo "translator workflow passed"
