#pragma once
// A character's look in a few parameters; CharacterKit turns it into skeleton data on the
// shared humanoid rig (or the item rig for items and effects).

#include <string>

#include "engine/Math.h"

struct Palette {
    engine::Color skin = engine::Color::Hex(0xFFD7B5);
    engine::Color primary = engine::Color::Hex(0x3A7BD5);
    engine::Color secondary = engine::Color::Hex(0xB8C2CC);
    engine::Color accent = engine::Color::Hex(0xF2C14E);
};

enum class Headgear { NONE, HELMET, CROWN, HORNS, HOOD, WIZARD_HAT, BANDANA, EARS, MITRE };
enum class WeaponKind { NONE, SWORD, DUAL_SWORDS, BOW, STAFF, HOLY_STAFF, AXE, SPEAR, CLAWS, BOMB };
enum class ShieldKind { NONE, ROUND, TOWER };
enum class BackKind { NONE, WINGS, FEATHER_WINGS, BUTTERFLY_WINGS, CAPE };
enum class TailKind { NONE, FOX_TAILS, WOLF, DRAGON, STINGER, SPIDER_LEGS };
// Item rig objects (glowing, bobbing) and effect shapes.
enum class ItemKind { NONE, SWORD, ARMOR, STAR, WEB, LEVEL_UP, BUFF, BROKEN_SHIELD };

struct CharacterLook {
    std::string name;  // unique: data is shared per name
    Palette palette;
    Headgear headgear = Headgear::NONE;
    int headgearLevel = 0;  // 0..2: crowns and horns grow with a boss's level
    WeaponKind weapon = WeaponKind::SWORD;
    ShieldKind shield = ShieldKind::NONE;
    BackKind back = BackKind::NONE;
    TailKind tail = TailKind::NONE;
    int tailCount = 1;
    bool skull = false;  // undead face
    float size = 1.f;    // 1 = a plain soldier; bosses are larger
    ItemKind item = ItemKind::NONE;  // not NONE: built on the item rig
};
