#!/usr/bin/env python3
"""The level-sheet rules read in plain Python, as the yardstick for `spiresiege levels check`:
prints the same one line per level. Used only to compare process times (scripts/measure-tools.sh)."""
import re
import sys

TYPES = """NONE SWORD_1 SWORD_2 SWORD_3 BONUS_SWORD_3 ARCHER WIZARD ENEMY_SHIELD_1 ENEMY_SHIELD_2
ENEMY_SHIELD_3 DRAGON BONUS_SWORD_4 PRIEST_1 PET_DRAGON_1 PET_DRAGON_2 PET_DRAGON_3 BONUS_ARMOR_1
BONUS_ARMOR_2 BONUS_ARMOR_3 DUAL_SWORD_1 DUAL_DRAGON_1 WERE_WOLF_1 SPELL_STAR_STRIKE GOBLIN_1
BONE_ARCHER_1 BONE_ARCHER_2 BONE_ARCHER_3 VAMPIRE_1 VAMPIRE_2 VAMPIRE_3 BOMBER_1 BOMBER_2 BOMBER_3
NINE_TAIL LICH_KING LICH_KING_BONE_1 LICH_KING_BONE_2 LICH_KING_BONE_3 BUTTERFLY SPIDER BEE""".split()
ALLOWED = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/[]")


def trim(text):
    text = text.strip("\r\n ")
    for c in text:
        if c not in ALLOWED:
            text = text.strip(c)
    return text


def match(name):
    found = 0
    for i, t in enumerate(TYPES):
        if len(t) <= len(name) <= len(t) + 2 and t in name:
            found = i
    return found


def to_int(text):
    text = text.strip()
    if not re.fullmatch(r"[+-]?[0-9]+", text) or not -2**31 <= int(text) < 2**31:
        raise ValueError(text)
    return int(text)


def parse(csv):
    lines = csv.replace(" ", "").split("\n")
    levels, i = [], 0
    while i < len(lines):
        if "Level" not in lines[i].split(",")[0]:
            i += 1
            continue
        last = i
        while last < len(lines) and lines[last].split(",")[0].strip() != "End":
            last += 1
        if last == len(lines) or last == i:
            raise ValueError("block %d" % (len(levels) + 1))
        parts = lines[i + 1].split(",")
        width = next(w for w, p in enumerate(parts) if trim(p) == "End")
        rows = []
        for line in lines[i:last + 1]:
            if len(line) >= width:
                cells = line.split(",")
                rows.append((cells + [""] * width)[:width])
        towers = []
        for t in range((width - 2) // 2 if width >= 4 else 0):
            floors = []
            for row in range(len(rows) - 2, 2, -1):
                cell, power = rows[row][2 + 2 * t], rows[row][3 + 2 * t]
                if not cell.strip():
                    continue
                occupants = []
                powers = power.split("/")
                for k, text in enumerate(cell.split("/")):
                    name = trim(text).split("[")[0]
                    kind = match(name)
                    if kind == 0:
                        raise ValueError("enemy type " + name)
                    if k < len(powers):
                        try:
                            occupants.append((TYPES[kind], to_int(trim(powers[k]))))
                        except ValueError:
                            pass
                floors.append(occupants)
            towers.append(floors)
        levels.append(towers)
        i = last + 1
    return levels


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        levels = parse(f.read())
    for n, towers in enumerate(levels, 1):
        occupants = [o for tower in towers for floor in tower for o in floor]
        # Of equals, the one the sheet lists first (floors are read bottom first above), as the
        # game's reading names it.
        strongest = max((o for tower in towers for floor in reversed(tower) for o in floor), key=lambda o: o[1], default=None)
        print("level %d: towers %d, floors %d, occupants %d, strongest %s" % (
            n, len(towers), sum(len(t) for t in towers), len(occupants),
            "%s %d" % strongest if strongest else "none"))


main()
