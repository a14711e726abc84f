#!/usr/bin/python3
"""The phrase catalogues' tools for translators and the build.

Our msgids are phrase keys ("LEVEL"), not English sentences, so translators find the English
text in each entry's extracted comment ("#."), and placeholders ({0}, {1}) are checked against
the English text rather than against the key.

  po-tools.py pot EN_PO OUT_POT
      The template: every key of the English catalogue with its English text as an extracted
      comment (its placeholders are named there), msgstr empty. No format flag: msgfmt would
      compare the translation's {0} with the key's (none) and refuse every correct one.
  po-tools.py check EN_PO XX_PO OUT_PO
      A file for `msgfmt -c`: each translated key of XX_PO with the English text as msgid, the
      key as msgctxt and python-brace-format where the English has placeholders, so a broken
      or missing "{0}" in the translation is reported with the key and the line in XX_PO.
"""
import re
import sys

PLACEHOLDER = re.compile(r"\{[0-9]*\}")


def unquote(text):
    out, i = [], 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(escapes.get(text[i + 1], text[i + 1]))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def quote(text):
    body = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = body.split("\n")
    if len(lines) == 1:
        return '"' + lines[0] + '"'
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join('"' + p + '"' for p in parts)


def read_po(path):
    """[(msgid, msgstr, line of msgid, comments)] in file order, header included."""
    entries, field, current, comments = [], None, None, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("msgid "):
                if current:
                    entries.append(current)
                current = {"msgid": unquote(line[7:-1]), "msgstr": "", "line": number, "comments": comments}
                comments, field = [], "msgid"
            elif line.startswith("msgstr "):
                current["msgstr"] = unquote(line[8:-1])
                field = "msgstr"
            elif line.startswith('"') and current is not None and field:
                current[field] += unquote(line[1:-1])
            elif line.startswith("#"):
                comments.append(line)
                field = None
            elif not line.strip():
                field = None
    if current:
        entries.append(current)
    return entries


def brace_flag(text):
    return bool(PLACEHOLDER.search(text))


def make_pot(en_path, out_path):
    entries = read_po(en_path)
    out = [
        "# Spire Siege phrase catalogue template, generated from en.po by scripts/po-tools.py at every",
        "# build. Each msgid is a phrase key; the English text is the \"#.\" comment above it.",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: Spire Siege\\n"',
        '"Report-Msgid-Bugs-To: \\n"',
        '"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"',
        '"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"',
        '"Language-Team: LANGUAGE <LL@li.org>\\n"',
        '"Language: \\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        "",
    ]
    for e in entries:
        if not e["msgid"]:
            continue
        for line in e["msgstr"].split("\n"):
            out.append("#. " + line if line else "#.")
        out.append("msgid " + quote(e["msgid"]))
        out.append('msgstr ""')
        out.append("")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def make_check(en_path, po_path, out_path):
    english = {e["msgid"]: e["msgstr"] for e in read_po(en_path)}
    out = ['msgid ""', 'msgstr ""'] + ['"%s\\n"' % h for h in (
        "Project-Id-Version: Spire Siege", "PO-Revision-Date: 2027-01-01 00:00+0000",
        "Last-Translator: check", "Language-Team: check", "Language: check", "MIME-Version: 1.0",
        "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: 8bit")] + [""]
    for e in read_po(po_path):
        key, text = e["msgid"], e["msgstr"]
        if not key or not text or key not in english:
            continue
        out.append("#: %s:%d" % (po_path, e["line"]))
        if brace_flag(english[key]) or brace_flag(text):
            out.append("#, python-brace-format")
        out.append("msgctxt " + quote(key))
        out.append("msgid " + quote(english[key]))
        out.append("msgstr " + quote(text))
        out.append("")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def main(argv):
    if len(argv) == 4 and argv[1] == "pot":
        make_pot(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "check":
        make_check(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
