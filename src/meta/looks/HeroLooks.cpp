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

Blade MakeBlade(BladeShape shape, float length, uint32_t steel, uint32_t guard) {
    return {shape, length, Color::Hex(steel), Color::Hex(guard), Color(1, 1, 1, 0)};
}

// Palette, hair and headgear of each skin at its first level.
Variant VariantOf(SkinType type) {
    Variant v;
    HeroLook& l = v.base;
    v.armour = Color::Hex(0xC9D3DE);
    v.cape = Color::Hex(0x8A2B2B);
    v.aura = Color::Hex(0xFFE08A, 0.35f);
    auto palette = [&](uint32_t hair, uint32_t tunic, uint32_t shade, uint32_t trim, uint32_t pants, uint32_t boots) {
        l.hair = Color::Hex(hair);
        l.tunic = Color::Hex(tunic);
        l.tunicShade = Color::Hex(shade);
        l.trim = Color::Hex(trim);
        l.pants = Color::Hex(pants);
        l.boots = Color::Hex(boots);
    };
    switch (type) {
        case SkinType::DEFAULT: break;
        case SkinType::GAO_BLUE:
            palette(0x2D6FE0, 0x2B3A67, 0x1A2442, 0x5FD0FF, 0x23263A, 0x1A1C2B);
            l.hairStyle = HairStyle::SPIKY;
            l.blade = MakeBlade(BladeShape::BROAD, 30, 0x8FD8FF, 0x2D6FE0);
            v.aura = Color::Hex(0x5FD0FF, 0.35f);
            v.cape = Color::Hex(0x2D6FE0);
            break;
        case SkinType::MIKU:
            palette(0x39C5BB, 0x5A6270, 0x3C424D, 0x39C5BB, 0x2B2F38, 0x2B2F38);
            l.hairStyle = HairStyle::TWIN_TAILS;
            l.headgear = HeroHeadgear::HEADBAND;
            l.gear = Color::Hex(0x2B2F38);
            l.gearAccent = Color::Hex(0xE84C8A);
            l.blade = MakeBlade(BladeShape::SPEAR, 34, 0x7FF0E6, 0x2B2F38);
            v.aura = Color::Hex(0x39C5BB, 0.35f);
            v.cape = Color::Hex(0x39C5BB);
            break;
        case SkinType::ICHIGO:
            palette(0xF28C28, 0x1E1E24, 0x0F0F14, 0xE8E8E8, 0x1E1E24, 0x1E1E24);
            l.hairStyle = HairStyle::SPIKY;
            l.blade = MakeBlade(BladeShape::CLEAVER, 32, 0xDADFE6, 0x1E1E24);
            v.armour = Color::Hex(0x3A3A46);
            v.cape = Color::Hex(0x1E1E24);
            v.aura = Color::Hex(0xD64545, 0.35f);
            break;
        case SkinType::SONGOKU:
            palette(0x1E1E24, 0xF2872E, 0xC9621A, 0x2A4FA8, 0xF2872E, 0x2A4FA8);
            l.hairStyle = HairStyle::SPIKY;
            l.blade = MakeBlade(BladeShape::STAFF, 34, 0xF2C14E, 0xC83A2A);
            v.armour = Color::Hex(0x2A4FA8);
            v.aura = Color::Hex(0xFFE45C, 0.45f);
            v.cape = Color::Hex(0x2A4FA8);
            break;
        case SkinType::ZORO:
            palette(0x4CAF50, 0x2E7D32, 0x1B5E20, 0xF2C14E, 0x263238, 0x1A1A1A);
            l.headgear = HeroHeadgear::BANDANA;
            l.gear = Color::Hex(0x1F1F1F);
            l.blade = MakeBlade(BladeShape::KATANA, 34, 0xE3E9F0, 0xF2C14E);
            v.armour = Color::Hex(0x37474F);
            v.cape = Color::Hex(0x1B5E20);
            v.aura = Color::Hex(0x7CFF8A, 0.3f);
            break;
        case SkinType::ANPAMAN:
            palette(0xB5651D, 0xD83A3A, 0xA52626, 0xF2C14E, 0xF2C14E, 0x8A4B20);
            l.skin = Color::Hex(0xF0B27A);
            l.hairStyle = HairStyle::NONE;
            l.blade = MakeBlade(BladeShape::SHORT, 22, 0xF7E3B5, 0xB5651D);
            v.cape = Color::Hex(0xE8A33C);
            v.armour = Color::Hex(0xF2C14E);
            break;
        case SkinType::GINTAMA:
            palette(0xD9DDE3, 0xF4F6F8, 0xC3CAD3, 0x3A7BD5, 0x263238, 0x263238);
            l.hairStyle = HairStyle::CURLY;
            l.blade = MakeBlade(BladeShape::KATANA, 30, 0xC49A6C, 0x3A3A3A);
            v.cape = Color::Hex(0x3A7BD5);
            v.armour = Color::Hex(0x90A4AE);
            break;
        case SkinType::INUYASA:
            palette(0xF4F6F8, 0xC62828, 0x8E1B1B, 0xF2C14E, 0xC62828, 0x3E2723);
            l.hairStyle = HairStyle::LONG;
            l.headgear = HeroHeadgear::DOG_EARS;
            l.blade = MakeBlade(BladeShape::BROAD, 34, 0xE3E9F0, 0x8D6E63);
            v.cape = Color::Hex(0xC62828);
            v.aura = Color::Hex(0xFFB3B3, 0.35f);
            break;
        case SkinType::ALEXANDER_ANDERSON:
            palette(0xE8D48A, 0x5D6670, 0x3D434A, 0xE8E8E8, 0x2F3338, 0x1F2226);
            l.headgear = HeroHeadgear::GLASSES;
            l.gear = Color::Hex(0x9E9E9E);
            l.blade = MakeBlade(BladeShape::LONG, 30, 0xE3E9F0, 0x9E9E9E);
            v.cape = Color::Hex(0x3D434A);
            v.armour = Color::Hex(0x9E9E9E);
            v.aura = Color::Hex(0xFFFFFF, 0.3f);
            break;
        case SkinType::HASHIBIRA:
            palette(0x6D6258, 0xF0C8A0, 0xD6A77E, 0x4F7BC2, 0x4F7BC2, 0x3E3A36);
            l.hairStyle = HairStyle::NONE;
            l.headgear = HeroHeadgear::BOAR_MASK;
            l.gear = Color::Hex(0x8C8178);
            l.blade = MakeBlade(BladeShape::CLEAVER, 26, 0xB0B7BF, 0x6D6258);
            v.armour = Color::Hex(0x8C8178);
            v.cape = Color::Hex(0x6D6258);
            break;
        case SkinType::LEVI:
            palette(0x1E1E24, 0x8D6E63, 0x5D4037, 0xF4F6F8, 0xF4F6F8, 0x3E2723);
            l.blade = MakeBlade(BladeShape::LONG, 30, 0xE3E9F0, 0x546E7A);
            v.cape = Color::Hex(0x2E7D32);
            v.armour = Color::Hex(0x546E7A);
            break;
        case SkinType::TANJIRO:
            palette(0x5A1E1E, 0x2E7D5B, 0x1E1E24, 0xD64545, 0x1E1E24, 0x3A3A3A);
            l.headgear = HeroHeadgear::HEADBAND;
            l.gear = Color::Hex(0xD64545);
            l.gearAccent = Color::Hex(0xF4F6F8);
            l.blade = MakeBlade(BladeShape::KATANA, 32, 0x3A3A46, 0xF2C14E);
            v.cape = Color::Hex(0x2E7D5B);
            v.aura = Color::Hex(0x6CC4FF, 0.4f);
            break;
        case SkinType::SASUKE:
            palette(0x1F2A44, 0xF4F6F8, 0xC3CAD3, 0x7E57C2, 0x1F2A44, 0x1F2A44);
            l.hairStyle = HairStyle::SPIKY;
            l.headgear = HeroHeadgear::HEADBAND;
            l.gear = Color::Hex(0x1F2A44);
            l.gearAccent = Color::Hex(0xB0BEC5);
            l.blade = MakeBlade(BladeShape::KATANA, 32, 0xB3E5FC, 0x1F2A44);
            v.cape = Color::Hex(0x7E57C2);
            v.aura = Color::Hex(0x7E57C2, 0.4f);
            break;
        case SkinType::SQUID_GAME:
            palette(0x1E1E24, 0xE8527A, 0xB83A5C, 0x1E1E24, 0xE8527A, 0x1E1E24);
            l.hairStyle = HairStyle::NONE;
            l.headgear = HeroHeadgear::SHAPE_MASK;
            l.gear = Color::Hex(0x1E1E24);
            l.gearAccent = Color::Hex(0xF4F6F8);
            l.blade = MakeBlade(BladeShape::STAFF, 30, 0xF4F6F8, 0x1E1E24);
            v.armour = Color::Hex(0x3A3A46);
            v.cape = Color::Hex(0x1E1E24);
            v.aura = Color::Hex(0xE8527A, 0.35f);
            break;
        case SkinType::AMONG_US:
            palette(0xC51111, 0xC51111, 0x7A0838, 0x7A0838, 0xC51111, 0x7A0838);
            l.skin = Color::Hex(0xC51111);
            l.hairStyle = HairStyle::NONE;
            l.headgear = HeroHeadgear::VISOR;
            l.gear = Color::Hex(0x9ED8F0);
            l.eyes = Color(0, 0, 0, 0);
            l.blade = MakeBlade(BladeShape::SHORT, 22, 0xDADFE6, 0x7A0838);
            v.armour = Color::Hex(0x8A8F99);
            v.cape = Color::Hex(0x7A0838);
            break;
    }
    return v;
}

// Each level adds to the last: brighter trim and a longer blade, then armour, then cape and aura.
HeroLook VariantLook(SkinType type, int level) {
    Variant v = VariantOf(type);
    HeroLook l = v.base;
    if (type == SkinType::SQUID_GAME) l.maskMark = level % 3;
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
        if (type == SkinType::SQUID_GAME) l.gearAccent = Color::Hex(0xF2C14E);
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
