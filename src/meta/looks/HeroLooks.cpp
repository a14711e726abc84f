#include "meta/looks/HeroLooks.h"

#include <array>
#include <map>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "meta/MCSkin.h"
#include "meta/looks/HeroRig.h"
#include "presentation/SkeletonAnimator.h"

namespace HeroLooks {

using engine::Color;

namespace {

// Strike timing per hero level, the same for every skin: later levels swing faster, the last
// one lingers a moment on its blow.
constexpr std::array<float, kLevelCount> kAttackSpeed{1.f, 1.f, 1.1f, 1.2f};
constexpr std::array<float, kLevelCount> kDelayAfter{0.f, 0.f, 0.f, 0.1f};

// The default hero's four blades, by the names the hero sets on its "sword" slot.
HeroRig::WeaponSet DefaultWeapons() {
    Blade iron{BladeShape::SHORT, 24.f, Color::Hex(0xB9C2CC), Color::Hex(0x8A5A2B), Color(1, 1, 1, 0)};
    Blade steel{BladeShape::LONG, 32.f, Color::Hex(0xE3E9F0), Color::Hex(0xF2C14E), Color(1, 1, 1, 0)};
    Blade rune{BladeShape::BROAD, 36.f, Color::Hex(0x9FD3FF), Color::Hex(0xF2C14E), Color::Hex(0x6CC4FF, 0.45f)};
    Blade sun{BladeShape::FLAME, 42.f, Color::Hex(0xFFE08A), Color::Hex(0xD64545), Color::Hex(0xFFC247, 0.5f)};
    return {{"Weapon_2", rune}, {"Weapon_3", iron}, {"Weapon_4", steel}, {"Weapon_5", sun}};
}
// Level 0 → "Weapon_3", 1 → "Weapon_4", 2 → "Weapon_2", 3 → "Weapon_5".
constexpr std::array<const char*, kLevelCount> kDefaultWeaponByLevel{"Weapon_3", "Weapon_4", "Weapon_2", "Weapon_5"};

// Plain tunic → helmet → armour → cape and crown, in warm blue and gold.
HeroLook DefaultLook(int level) {
    HeroLook l;  // the defaults are the hero's blue and gold
    if (level >= 1) {
        l.headgear = HeroHeadgear::HELMET;
        l.gear = Color::Hex(0xC9D3DE);
    }
    if (level >= 2) {
        l.headgear = HeroHeadgear::PLUMED_HELMET;
        l.armour = true;
        l.armourColor = Color::Hex(0xC9D3DE);
        l.tunic = Color::Hex(0x2F6CC9);
    }
    if (level >= 3) {
        l.headgear = HeroHeadgear::CROWN;
        l.armourColor = Color::Hex(0xF2C14E);
        l.trim = Color::Hex(0xFFE08A);
        l.cape = true;
        l.capeColor = Color::Hex(0x1E3F8A);
        l.capeLining = Color::Hex(0xF2C14E);
        l.aura = true;
    }
    auto weapons = DefaultWeapons();
    for (auto& [name, blade] : weapons)
        if (name == kDefaultWeaponByLevel[size_t(level)]) l.blade = blade;
    return l;
}

struct Variant {
    HeroLook base;
    Color armour;
    Color cape;
    Color aura;
};

// What sets a skin apart at its first level, and the armour, cape and aura its later levels add.
// Every skin is this game's own hero; the stored names are only identifiers (the names shown are
// the "SKIN_<NAME>" phrases). A skin without headgear keeps the default gear colours.
struct SkinParams {
    SkinType type;
    uint32_t hair, tunic, shade, trim, pants, boots;
    HairStyle hairStyle;
    HeroHeadgear headgear;
    uint32_t gear, gearAccent;
    BladeShape blade;
    float bladeLength;
    uint32_t steel, guard;
    uint32_t armour, cape, aura;
    float auraAlpha;
};

using H = HairStyle;
using G = HeroHeadgear;
using B = BladeShape;

constexpr SkinParams kSkins[] = {
    // type: hair, tunic, shade, trim, pants, boots; hair style; headgear, gear, accent;
    //       blade, length, steel, guard; armour, cape, aura, aura alpha
    // Tide Warden: coral coat, teal helm, harpoon
    {SkinType::GAO_BLUE, 0xE0C080, 0xE8735A, 0xB8503C, 0x3FA7A0, 0x2F4F5E, 0x24404D, H::SHORT,
     G::HELMET, 0x3FA7A0, 0xF2E3B3, B::SPEAR, 34, 0xBFF3EE, 0x3FA7A0, 0x3FA7A0, 0x2F6F8A, 0x7FE3D8, 0.4f},
    // Ember Smith: soot-grey apron, leather band, forge cleaver
    {SkinType::MIKU, 0x8A3B1E, 0x4A4A55, 0x33333C, 0xF08A3C, 0x5B4632, 0x3B2A1E, H::CURLY,
     G::HEADBAND, 0x6B4226, 0xF08A3C, B::CLEAVER, 28, 0x9AA3AD, 0x6B4226, 0x7A7F88, 0x8A3B1E, 0xFF9A3C, 0.45f},
    // Frost Lancer: ice-blue tabard, silver plumed helm
    {SkinType::ICHIGO, 0xBFE3F5, 0x7FB8E0, 0x4F86B8, 0xF4F8FC, 0x3A4E6E, 0x2C3B55, H::LONG,
     G::PLUMED_HELMET, 0xDDE6EE, 0x9ED8F0, B::SPEAR, 36, 0xDFF6FF, 0x7FB8E0, 0xDDE6EE, 0x4F86B8, 0xBFEFFF, 0.45f},
    // Dune Nomad: sand wrap and terracotta robe
    {SkinType::SONGOKU, 0x2B2140, 0xC8743F, 0x9A5530, 0xF2D39B, 0xE8D3A8, 0x7A5A3A, H::SHORT,
     G::BANDANA, 0xE8D3A8, 0xC8743F, B::LONG, 30, 0xF2E6C8, 0x9A5530, 0xD9B77A, 0xE8D3A8, 0xFFD27A, 0.4f},
    // Thorn Ranger: chestnut twin tails, moss jerkin, hunting knife
    {SkinType::ZORO, 0x8A4B2A, 0x6B8E3A, 0x4D6A26, 0xC9A66B, 0x4A3B2A, 0x3B2A1E, H::TWIN_TAILS,
     G::NONE, 0, 0, B::SHORT, 24, 0xD8DEE4, 0x6B4226, 0x8A6A4B, 0x4D6A26, 0xB8F07A, 0.35f},
    // Stone Guard: granite helm and slab sword
    {SkinType::ANPAMAN, 0x5B4B3A, 0x7D8490, 0x5A606B, 0xB8C2CC, 0x4A4E58, 0x33363D, H::NONE,
     G::HELMET, 0x8E949C, 0xB8C2CC, B::BROAD, 32, 0xA8AEB6, 0x5A606B, 0x9AA1AA, 0x5A606B, 0xE8E2C8, 0.35f},
    // Moon Duelist: midnight hair, indigo coat, silver rapier
    {SkinType::GINTAMA, 0x2B2D5A, 0x3C3F8F, 0x272966, 0xD8DEE8, 0x22243F, 0x1A1B2E, H::LONG,
     G::NONE, 0, 0, B::LONG, 34, 0xEEF2FA, 0xB8C2CC, 0xB8C2CC, 0x272966, 0xD8E4FF, 0.45f},
    // Grey Wolf Scout: wolf ears, teal leathers
    {SkinType::INUYASA, 0x8C8C99, 0x2F6F6A, 0x1F4F4B, 0xE8E2D0, 0x3A3A46, 0x2B2B33, H::SHORT,
     G::DOG_EARS, 0x8C8C99, 0x8C8C99, B::SHORT, 26, 0xDADFE6, 0x3A3A46, 0x6E7380, 0x5A5A66, 0xCFE8FF, 0.35f},
    // Clockwork Tinker: brass goggles, copper curls, wrench staff
    {SkinType::ALEXANDER_ANDERSON, 0xB8643A, 0x8A5A34, 0x5E3C22, 0xE0B04A, 0x4A3B2A, 0x3B2A1E, H::CURLY,
     G::GLASSES, 0xC08A3E, 0xE0B04A, B::STAFF, 30, 0xC08A3E, 0x5E3C22, 0xC08A3E, 0x5E3C22, 0xFFD98A, 0.4f},
    // Reef Corsair: coral headscarf, navy coat, cutlass
    {SkinType::HASHIBIRA, 0x1E1E24, 0x2A3F6E, 0x1C2B4D, 0xF4F0E6, 0xF4F0E6, 0x3B2A1E, H::LONG,
     G::BANDANA, 0xD64545, 0xF2C14E, B::CLEAVER, 28, 0xE3E9F0, 0xF2C14E, 0x8A6A4B, 0xD64545, 0x7FD8FF, 0.35f},
    // Ivy Druid: leaf crown, auburn hair, oak staff
    {SkinType::LEVI, 0xA0522D, 0x4F8A3A, 0x36662A, 0xE8D48A, 0x5B4632, 0x3E2F22, H::LONG,
     G::CROWN, 0x6FAF4E, 0x8FD06A, B::STAFF, 32, 0x8A6A4B, 0x4F8A3A, 0x7FA65A, 0x36662A, 0xC8F59A, 0.45f},
    // Storm Caller: white spikes, violet band, thunder blade
    {SkinType::TANJIRO, 0xF0F4F8, 0x5A6A8A, 0x3E4A66, 0xFFE45C, 0x2E3650, 0x222838, H::SPIKY,
     G::HEADBAND, 0x6A4FB3, 0xFFE45C, B::BROAD, 32, 0xE8F0FF, 0x6A4FB3, 0x8A96B0, 0x6A4FB3, 0xFFF07A, 0.5f},
    // Cinder Knight: black plumed helm, ember red, flame sword
    {SkinType::SASUKE, 0x2B2140, 0x9A2A2A, 0x6A1C1C, 0xF08A3C, 0x2B2B33, 0x1E1E24, H::SHORT,
     G::PLUMED_HELMET, 0x3A3A46, 0xF08A3C, B::FLAME, 34, 0xFFB36B, 0x3A3A46, 0x4A4A55, 0x6A1C1C, 0xFF7A3C, 0.45f},
    // Candy Brawler: pink bun, mint overalls, candy-stripe cane
    {SkinType::SQUID_GAME, 0xF59AC8, 0x8FE3C8, 0x5FC0A4, 0xF59AC8, 0x5FC0A4, 0xE8527A, H::SHORT,
     G::BUN, 0xF59AC8, 0xFFF27A, B::STAFF, 28, 0xFFFFFF, 0xE8527A, 0xFFF27A, 0xF59AC8, 0xFFC8E8, 0.45f},
    // Star Voyager: white flight suit, violet visor, light blade
    {SkinType::AMONG_US, 0x3A2F5E, 0xF4F6F8, 0xC9D0DA, 0x7E57C2, 0x7E57C2, 0x3A2F5E, H::SHORT,
     G::VISOR, 0x7E57C2, 0x9ED8F0, B::LONG, 32, 0x9EF0FF, 0x7E57C2, 0xC9D0DA, 0x3A2F5E, 0x9EF0FF, 0.45f},
};

// DEFAULT has no entry: its looks are DefaultLook's.
Variant VariantOf(SkinType type) {
    Variant v;
    v.armour = Color::Hex(0xC9D3DE);
    v.cape = Color::Hex(0x8A2B2B);
    v.aura = Color::Hex(0xFFE08A, 0.35f);
    for (const SkinParams& p : kSkins) {
        if (p.type != type) continue;
        HeroLook& l = v.base;
        l.hair = Color::Hex(p.hair);
        l.tunic = Color::Hex(p.tunic);
        l.tunicShade = Color::Hex(p.shade);
        l.trim = Color::Hex(p.trim);
        l.pants = Color::Hex(p.pants);
        l.boots = Color::Hex(p.boots);
        l.hairStyle = p.hairStyle;
        if (p.headgear != HeroHeadgear::NONE) {
            l.headgear = p.headgear;
            l.gear = Color::Hex(p.gear);
            l.gearAccent = Color::Hex(p.gearAccent);
        }
        l.blade = {p.blade, p.bladeLength, Color::Hex(p.steel), Color::Hex(p.guard), Color(1, 1, 1, 0)};
        v.armour = Color::Hex(p.armour);
        v.cape = Color::Hex(p.cape);
        v.aura = Color::Hex(p.aura, p.auraAlpha);
        break;
    }
    return v;
}

// Each level adds to the last: brighter trim and a longer blade, then armour, then cape and aura.
HeroLook VariantLook(SkinType type, int level) {
    Variant v = VariantOf(type);
    HeroLook l = v.base;
    if (level >= 1) {
        l.trim = l.trim.Shade(0.25f);
        l.blade.length += 4;
        l.blade.guard = Color::Hex(0xF2C14E);
    }
    if (level >= 2) {
        l.armour = true;
        l.armourColor = v.armour;
        l.blade.length += 3;
    }
    if (level >= 3) {
        l.cape = true;
        l.capeColor = v.cape;
        l.capeLining = Color::Hex(0xF2C14E);
        l.aura = true;
        l.auraColor = v.aura;
        l.blade.glow = v.aura.WithAlpha(0.5f);
    }
    return l;
}

const std::vector<engine::SkeletonDataPtr>& Skeletons(SkinType type) {
    static std::map<SkinType, std::vector<engine::SkeletonDataPtr>> cache;
    auto it = cache.find(type);
    if (it != cache.end()) return it->second;
    std::string name = "Hero_" + std::string(ToString(type));
    std::vector<engine::SkeletonDataPtr> datas;
    if (type == SkinType::DEFAULT) {
        for (int level = 0; level < kLevelCount; ++level)
            datas.push_back(HeroRig::Build(name + "_LVL" + std::to_string(level + 1), DefaultLook(level),
                                           DefaultWeapons(), kDefaultWeaponByLevel[size_t(level)]));
    } else {
        std::vector<std::pair<std::string, HeroLook>> skins;
        for (int level = 0; level < kLevelCount; ++level) skins.push_back({LevelSkinName(type, level), Look(type, level)});
        datas.push_back(HeroRig::BuildSkinned(name, skins));
    }
    return cache.emplace(type, std::move(datas)).first->second;
}

engine::Node* BuildMCSkin(SkinType type, engine::Node* parent) {
    engine::Node* root = engine::Node::Create("MCSkin_" + std::string(ToString(type)), parent);
    auto* skin = root->AddComponent<MCSkin>();
    for (int level = 0; level < kLevelCount; ++level) {
        engine::Node* child = engine::Node::Create("Level_" + std::to_string(level + 1), root);
        auto* skeleton = child->AddComponent<engine::SkeletonAnimation>(LevelSkeleton(type, level));
        if (std::string skinName = LevelSkinName(type, level); !skinName.empty()) {
            skeleton->Instance().initialSkin = skinName;
            skeleton->Initialize();
        }
        auto* animator = child->AddComponent<SkeletonAnimator>();
        skin->skeletonAnimator.push_back({animator, kDelayAfter[size_t(level)], kAttackSpeed[size_t(level)]});
    }
    return root;
}

}  // namespace

std::string TemplateName(SkinType type) { return "MCSkin/" + std::string(ToString(type)); }

void RegisterTemplates() {
    for (SkinType type : AllSkinTypes()) {
        std::string name = TemplateName(type);
        if (engine::Prefabs::Has(name)) continue;
        engine::Prefabs::Register(name, [type](engine::Node* parent) { return BuildMCSkin(type, parent); });
    }
}

HeroLook Look(SkinType type, int level) {
    if (level < 0) level = 0;
    if (level >= kLevelCount) level = kLevelCount - 1;
    return type == SkinType::DEFAULT ? DefaultLook(level) : VariantLook(type, level);
}

engine::SkeletonDataPtr LevelSkeleton(SkinType type, int level) {
    const auto& datas = Skeletons(type);
    if (type != SkinType::DEFAULT) return datas.front();
    if (level < 0 || level >= int(datas.size())) return nullptr;
    return datas[size_t(level)];
}

std::string LevelSkinName(SkinType type, int level) {
    if (type == SkinType::DEFAULT) return {};
    return "Skin_" + std::to_string(level + 1);
}

std::vector<engine::SkeletonDataPtr> PreviewSkeletons(SkinType type) { return Skeletons(type); }

std::vector<SkinData> SkinRecords() {
    RegisterTemplates();
    std::vector<SkinData> records;
    for (SkinType type : AllSkinTypes()) {
        SkinData data;
        data.skinType = type;
        data.avatar = HeroRig::Portrait(Look(type, 0));
        data.previewSkeletons = PreviewSkeletons(type);
        data.mcSkin = TemplateName(type);
        data.unlockByAds = type != SkinType::DEFAULT;
        records.push_back(std::move(data));
    }
    return records;
}

}  // namespace HeroLooks
