// The look of every occupant kind and of the hero's levels. Each kind differs from its
// neighbours in at least two of palette, headgear, weapon, shield, back, tail and size.

#include <array>
#include <map>
#include <string>

#include "presentation/art/CharacterKit.h"

using engine::Color;

namespace {

// Each of these names has an entry in BuildCatalogue. A name added here without one would still
// resolve, because LookFor falls back to the look of NONE. The explicit 41 has to grow with the
// list: extra names do not compile, while too large a count leaves empty names at the end.
constexpr std::array<std::string_view, 41> kKinds{
    "NONE",          "SWORD_1",        "SWORD_2",          "SWORD_3",          "BONUS_SWORD_3",    "ARCHER",
    "WIZARD",        "ENEMY_SHIELD_1", "ENEMY_SHIELD_2",   "ENEMY_SHIELD_3",   "DRAGON",           "BONUS_SWORD_4",
    "PRIEST_1",      "PET_DRAGON_1",   "PET_DRAGON_2",     "PET_DRAGON_3",     "BONUS_ARMOR_1",    "BONUS_ARMOR_2",
    "BONUS_ARMOR_3", "DUAL_SWORD_1",   "DUAL_DRAGON_1",    "WERE_WOLF_1",      "SPELL_STAR_STRIKE", "GOBLIN_1",
    "BONE_ARCHER_1", "BONE_ARCHER_2",  "BONE_ARCHER_3",    "VAMPIRE_1",        "VAMPIRE_2",        "VAMPIRE_3",
    "BOMBER_1",      "BOMBER_2",       "BOMBER_3",         "NINE_TAIL",        "LICH_KING",        "LICH_KING_BONE_1",
    "LICH_KING_BONE_2", "LICH_KING_BONE_3", "BUTTERFLY",   "SPIDER",           "BEE",
};

// The braces fill Palette by position, so the argument order here has to match the order of its
// fields.
Palette Pal(uint32_t skin, uint32_t primary, uint32_t secondary, uint32_t accent) {
    return {Color::Hex(skin), Color::Hex(primary), Color::Hex(secondary), Color::Hex(accent)};
}
// kBone fills the palette's skin entry of the undead, but their drawn bone colour comes from
// AddHumanoid, which replaces the skin whenever skull is set. Changing this constant alone does
// not recolour them.
const uint32_t kSkin = 0xFFD7B5, kBone = 0xEDE8D8;

// Trailing arguments are positional, so giving a size means spelling out shield, back and tail as
// well. The skull flag, headgearLevel and tailCount are not parameters; entries that need them
// patch the returned look before adding it.
CharacterLook L(std::string name, Palette p, Headgear h, WeaponKind w, ShieldKind s = ShieldKind::NONE,
                BackKind b = BackKind::NONE, TailKind t = TailKind::NONE, float size = 1.f) {
    CharacterLook l;
    l.name = std::move(name);
    l.palette = p;
    l.headgear = h;
    l.weapon = w;
    l.shield = s;
    l.back = b;
    l.tail = t;
    l.size = size;
    return l;
}
// A kind other than ItemKind::NONE makes CharacterKit::Build take the item rig and AddItem instead
// of the humanoid path.
CharacterLook Item(std::string name, ItemKind kind, Palette p) {
    CharacterLook l;
    l.name = std::move(name);
    l.item = kind;
    l.palette = p;
    l.weapon = WeaponKind::NONE;
    return l;
}

using H = Headgear;
using W = WeaponKind;
using S = ShieldKind;
using B = BackKind;
using T = TailKind;

// Each key holds a list of looks indexed by level. The transparent comparator std::less<> lets
// LookFor search with a string_view without building a string. Adding the same name twice through
// `one` would append a second level, not replace the first.
std::map<std::string, std::vector<CharacterLook>, std::less<>> BuildCatalogue() {
    std::map<std::string, std::vector<CharacterLook>, std::less<>> c;
    auto one = [&](CharacterLook l) { c[l.name].push_back(l); };
    // Kinds with three level looks: size and headgear grow with the level.
    auto levels = [&](CharacterLook l, float grow, std::array<uint32_t, 3> accents) {
        // The plain name stays the map key while each look gets a suffix, such as BEE#0 to BEE#2.
        // The suffix matters because CharacterKit::Build caches by look name; with one shared name
        // the first level built would be returned for the other two.
        std::string base = l.name;
        for (int lv = 0; lv < 3; ++lv) {
            CharacterLook v = l;
            v.name = base + "#" + std::to_string(lv);
            v.headgearLevel = lv;
            // Growth is linear, not compounded: size 1.2 with grow 0.08 gives 1.2, 1.296 and
            // 1.392.
            v.size = l.size * (1.f + grow * float(lv));
            // The accent passed to Pal is overwritten at every level, so the accents array decides
            // the colour, level 0 included.
            v.palette.accent = Color::Hex(accents[size_t(lv)]);
            c[base].push_back(v);
        }
    };

    // This entry must stay: LookFor falls back to it for unknown names and would otherwise
    // dereference the end iterator.
    one(L("NONE", Pal(kSkin, 0x8C8C9A, 0x5C5C6A, 0xC9C9D6), H::NONE, W::SWORD));
    // Plain swordsmen: reds, gear grows with the number.
    one(L("SWORD_1", Pal(kSkin, 0xD0503F, 0x7A3A32, 0xF0B040), H::BANDANA, W::SWORD));
    // A helmet is painted in the secondary colour, and the legs are a shade of the same colour.
    one(L("SWORD_2", Pal(kSkin, 0xB83A3A, 0x8E9AA6, 0xE8A33C), H::HELMET, W::SWORD, S::NONE, B::NONE, T::NONE, 1.05f));
    { auto l = L("SWORD_3", Pal(kSkin, 0x9E2B3A, 0xA8B4C0, 0xF2C14E), H::HELMET, W::AXE, S::NONE, B::CAPE, T::NONE, 1.1f);
      // Level 1 gives the helmet its crest; at level 0 HeadWear draws none.
      l.headgearLevel = 1; one(l); }
    // For a sword item AddItem reads secondary for the blade and accent for the guard and glow;
    // primary has no effect.
    one(Item("BONUS_SWORD_3", ItemKind::SWORD, Pal(kSkin, 0x6FA8FF, 0xDDE6EE, 0x8FD0FF)));
    one(Item("BONUS_SWORD_4", ItemKind::SWORD, Pal(kSkin, 0xFFB13B, 0xFFE38A, 0xFFD166)));
    // Ranged and support: greens and purples.
    one(L("ARCHER", Pal(kSkin, 0x4E9A4A, 0x2F5D34, 0xC9E27A), H::HOOD, W::BOW));
    one(L("WIZARD", Pal(kSkin, 0x7A4FC2, 0x43307A, 0x7FE3FF), H::WIZARD_HAT, W::STAFF, S::NONE, B::CAPE));
    one(L("PRIEST_1", Pal(kSkin, 0xF2EEE4, 0x8E7CC3, 0xF2C14E), H::MITRE, W::HOLY_STAFF, S::NONE, B::CAPE));
    // Shield bearers.
    one(L("ENEMY_SHIELD_1", Pal(kSkin, 0xC8553A, 0x9AA6B2, 0xE8A33C), H::HELMET, W::SWORD, S::ROUND));
    { auto l = L("ENEMY_SHIELD_2", Pal(kSkin, 0xA8403A, 0x7E8A96, 0xF2C14E), H::HELMET, W::SPEAR, S::TOWER, B::NONE, T::NONE, 1.05f);
      l.headgearLevel = 1; one(l); }
    { auto l = L("ENEMY_SHIELD_3", Pal(kSkin, 0x8A2E3A, 0xC9CED6, 0xFFD166), H::HELMET, W::SWORD, S::TOWER, B::CAPE, T::NONE, 1.12f);
      // Level 2 is the highest HeadWear tells apart, and gives the tallest crest.
      l.headgearLevel = 2; one(l); }
    // Dragons.
    one(L("DRAGON", Pal(0x7FCB6A, 0x3F8F4A, 0x2E5A34, 0xFFB13B), H::HORNS, W::CLAWS, S::NONE, B::WINGS, T::DRAGON, 1.15f));
    { auto l = L("DUAL_DRAGON_1", Pal(0xE0785A, 0xB03A3A, 0x5A1E2A, 0xFFD166), H::HORNS, W::STAFF, S::NONE, B::WINGS, T::DRAGON, 1.22f);
      l.headgearLevel = 1; one(l); }
    // The three pets are separate kinds with one look each, so their sizes are written out instead
    // of coming from `levels`.
    one(L("PET_DRAGON_1", Pal(0xFFB07A, 0xF08A3C, 0xA85A2A, 0xFFE38A), H::HORNS, W::CLAWS, S::NONE, B::WINGS, T::DRAGON, 0.8f));
    one(L("PET_DRAGON_2", Pal(0x9AD8FF, 0x3C8AF0, 0x2A4FA8, 0xBFF0FF), H::HORNS, W::CLAWS, S::NONE, B::WINGS, T::DRAGON, 0.85f));
    one(L("PET_DRAGON_3", Pal(0xD6B0FF, 0x8A4FE0, 0x4A2A8E, 0xFFD6F5), H::HORNS, W::CLAWS, S::NONE, B::WINGS, T::DRAGON, 0.9f));
    one(Item("BONUS_ARMOR_1", ItemKind::ARMOR, Pal(kSkin, 0xC07A45, 0x8A5A33, 0xF0B040)));
    one(Item("BONUS_ARMOR_2", ItemKind::ARMOR, Pal(kSkin, 0xB8C2CC, 0x7E8A96, 0x8FD0FF)));
    one(Item("BONUS_ARMOR_3", ItemKind::ARMOR, Pal(kSkin, 0xF2C14E, 0xB8862E, 0xFFF1A8)));
    // The second sword takes the shield slot, so a ShieldKind given here would not be drawn.
    one(L("DUAL_SWORD_1", Pal(kSkin, 0xB8365A, 0x4A2A3E, 0xF2C14E), H::BANDANA, W::DUAL_SWORDS, S::NONE, B::CAPE));
    one(L("WERE_WOLF_1", Pal(0xB9A48C, 0x7A6A5C, 0x5A4C40, 0xF2C14E), H::EARS, W::CLAWS, S::NONE, B::NONE, T::WOLF, 1.1f));
    one(Item("SPELL_STAR_STRIKE", ItemKind::STAR, Pal(kSkin, 0xFFD166, 0xFFB13B, 0xFFD166)));
    one(L("GOBLIN_1", Pal(0x9CCB5A, 0x7A5A33, 0x4A3A22, 0xE8A33C), H::EARS, W::AXE, S::NONE, B::NONE, T::NONE, 0.88f));
    // Undead: bone white and teal.
    { auto l = L("BONE_ARCHER_1", Pal(kBone, 0x3FA7A0, 0x4A5A5E, 0x8FF0E0), H::NONE, W::BOW); l.skull = true; one(l); }
    { auto l = L("BONE_ARCHER_2", Pal(kBone, 0x2F8F8A, 0x3E4C50, 0x8FF0E0), H::HOOD, W::BOW, S::NONE, B::NONE, T::NONE, 1.05f); l.skull = true; one(l); }
    { auto l = L("BONE_ARCHER_3", Pal(kBone, 0x22706C, 0x8E9AA6, 0x8FF0E0), H::HELMET, W::BOW, S::NONE, B::CAPE, T::NONE, 1.1f); l.skull = true; one(l); }
    { auto l = L("LICH_KING_BONE_1", Pal(kBone, 0x5A8F8A, 0x4A5A5E, 0x8FF0E0), H::NONE, W::SWORD); l.skull = true; one(l); }
    { auto l = L("LICH_KING_BONE_2", Pal(kBone, 0x4A7F7A, 0x7E8A96, 0x8FF0E0), H::HELMET, W::SWORD, S::ROUND); l.skull = true; one(l); }
    { auto l = L("LICH_KING_BONE_3", Pal(kBone, 0x3A6F6A, 0x9AA6B2, 0x8FF0E0), H::HELMET, W::AXE, S::TOWER, B::NONE, T::NONE, 1.08f);
      l.skull = true; l.headgearLevel = 1; one(l); }
    // Vampires: pale, dark capes, then bat wings.
    one(L("VAMPIRE_1", Pal(0xE6DDF0, 0x4B2C5E, 0xA8203A, 0xF2C14E), H::NONE, W::CLAWS, S::NONE, B::CAPE));
    one(L("VAMPIRE_2", Pal(0xE0D4EE, 0x3A1E4E, 0xC0203A, 0xFFD166), H::HORNS, W::CLAWS, S::NONE, B::CAPE, T::NONE, 1.06f));
    // Wings are shaded from primary while a cape is shaded from secondary, so replacing the cape
    // also changes which palette entry colours the back.
    one(L("VAMPIRE_3", Pal(0xD8CCEA, 0x2A123E, 0x8E1A30, 0xFFD166), H::CROWN, W::CLAWS, S::NONE, B::WINGS, T::NONE, 1.12f));
    // Bombers.
    one(L("BOMBER_1", Pal(kSkin, 0xE0823A, 0x5A4030, 0xFFD166), H::BANDANA, W::BOMB));
    one(L("BOMBER_2", Pal(kSkin, 0xC8662A, 0x8E9AA6, 0xFFD166), H::HELMET, W::BOMB, S::NONE, B::NONE, T::NONE, 1.05f));
    { auto l = L("BOMBER_3", Pal(kSkin, 0xA84A1E, 0x6B6E80, 0xFFB13B), H::HELMET, W::BOMB, S::NONE, B::CAPE, T::NONE, 1.1f);
      l.headgearLevel = 1; one(l); }
    // Bosses and level kinds: larger, crowns and horns grow with the level.
    { auto l = L("NINE_TAIL", Pal(0xFFE2C8, 0xE9893A, 0xFFF3E0, 0xFF5A7A), H::EARS, W::STAFF, S::NONE, B::NONE, T::FOX_TAILS, 1.2f);
      // With nine tails, Tail fans them from 100 to 180 degrees in steps of 10.
      l.tailCount = 9; levels(l, 0.08f, {0xFF5A7A, 0xB05AFF, 0x5AE0FF}); }
    { auto l = L("LICH_KING", Pal(kBone, 0x3A2A5E, 0x2F8F8A, 0xF2C14E), H::CROWN, W::STAFF, S::NONE, B::CAPE, T::NONE, 1.25f);
      l.skull = true; levels(l, 0.08f, {0xF2C14E, 0x8FF0E0, 0xFF6AD5}); }
    levels(L("BUTTERFLY", Pal(0xFFE2EE, 0xFF7AB8, 0x9A6AFF, 0xFFE38A), H::EARS, W::NONE, S::NONE, B::BUTTERFLY_WINGS, T::NONE, 0.92f),
           0.08f, {0xFFE38A, 0x8FF0E0, 0xFF6A6A});
    // The legs come from the tail kind, so this look has them in addition to the humanoid rig's
    // own limbs.
    levels(L("SPIDER", Pal(0x8E7AA8, 0x4A3A5E, 0x3A2A4A, 0xE0334A), H::HORNS, W::CLAWS, S::NONE, B::NONE, T::SPIDER_LEGS, 1.f),
           0.08f, {0xE0334A, 0x5AE07A, 0xFFB13B});
    levels(L("BEE", Pal(0xFFE08A, 0xF2B82E, 0x3A3030, 0xF2B82E), H::EARS, W::SPEAR, S::NONE, B::FEATHER_WINGS, T::STINGER, 0.9f),
           0.08f, {0xF2B82E, 0xFF8A3C, 0xE0334A});
    // The hero: warm blue and gold, one look per level.
    {
        // The hero's levels are four names with one look each, not one name with four.
        // LookFor("HERO_2", 3) therefore clamps to index 0 and returns HERO_2; the level has to be
        // chosen through the name.
        Palette hero = Pal(kSkin, 0x3A7BD5, 0x2E4A7A, 0xF2C14E);
        auto h0 = L("HERO_0", hero, H::BANDANA, W::SWORD);
        auto h1 = L("HERO_1", hero, H::HELMET, W::SWORD, S::NONE, B::NONE, T::NONE, 1.04f);
        auto h2 = L("HERO_2", hero, H::HELMET, W::SWORD, S::NONE, B::CAPE, T::NONE, 1.08f);
        h2.headgearLevel = 1;
        auto h3 = L("HERO_3", hero, H::CROWN, W::SWORD, S::NONE, B::CAPE, T::NONE, 1.12f);
        h3.headgearLevel = 1;
        // The braced list copies the four looks, so changes such as headgearLevel have to be made
        // before this line.
        for (auto& h : {h0, h1, h2, h3}) one(h);
    }
    // Effect skeletons.
    one(Item("FX_LEVEL_UP", ItemKind::LEVEL_UP, Pal(kSkin, 0xFFD166, 0xFFB13B, 0xFFD166)));
    one(Item("FX_BUFF", ItemKind::BUFF, Pal(kSkin, 0x7FE3FF, 0x7FE3FF, 0x7FE3FF)));
    one(Item("FX_BROKEN", ItemKind::BROKEN_SHIELD, Pal(kSkin, 0x9AA6B2, 0x9AA6B2, 0xFFFFFF)));
    // The web is drawn in fixed white and its glow is emptied, so this palette does not show.
    one(Item("FX_WEB", ItemKind::WEB, Pal(kSkin, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF)));
    return c;
}

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run. HERO_
// and FX_ names are not in it, although LookFor knows them.
std::span<const std::string_view> CharacterKit::KindNames() { return kKinds; }

// Picks the look by name, then by level, clamping the level to the list: for BEE, level 5 gives
// index 2 and level -1 gives index 0. The reference points into a catalogue that is not modified
// after it is built, so callers may keep it.
const CharacterLook& CharacterKit::LookFor(std::string_view kindName, int level) {
    // Built on the first call and reused afterwards; C++ makes this initialisation happen once
    // even when threads race for it.
    static const auto catalogue = BuildCatalogue();
    auto it = catalogue.find(kindName);
    if (it == catalogue.end()) it = catalogue.find(std::string_view("NONE"));
    const auto& looks = it->second;
    // Lists are created by push_back and so hold at least one look, which keeps the upper bound
    // from falling below 0.
    return looks[size_t(std::clamp(level, 0, int(looks.size()) - 1))];
}
