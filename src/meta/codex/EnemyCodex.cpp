/*
 * Describes the codex cards in one table and derives the rest from it: the card entries, the
 * preview templates and a check of the level order. Entries registers the templates, then copies
 * each row into a card that names its template. When a template is instantiated, BuildPreview
 * reads the same row to choose the preview component, the figures and their animations.
 * CardsOutOfSight replays the levels with those cards and uses Explains to ask, group by group,
 * whether the player can see what a card is about.
 */
#include "meta/codex/EnemyCodex.h"

#include <algorithm>
#include <string>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/UIElement.h"
#include "meta/DragonPetPreview.h"
#include "meta/DualHeadDragonPreview.h"
#include "level/LevelData.h"
#include "meta/GoblinPreview.h"
#include "meta/PopupEnemyInfo.h"
#include "presentation/SkeletonAnimatorUI.h"
#include "presentation/art/CharacterKit.h"

using engine::Node;
using ActionAnimation = AnimationDefine::ActionAnimation;

namespace EnemyCodex {

namespace {

// Chooses the preview component and any extra figures beside the main one. A new value needs a
// case in BuildPreview that sets the preview pointer, because the pointer is used right after the
// switch.
enum class PreviewKind { PLAIN, PET, DUAL_HEAD, GOBLIN };

// One codex card. The animation defaults suit a plain fighter; rows override them where the kind
// moves differently, such as the shield bearers with their own attack and idle, or the priest,
// whose attack is a buff. The two item rows, armour and star strike, use the idle for both.
struct Row {
    EnemyType type;
    // The occupant kinds the card stands for. Explains later splits them into groups, so their
    // order here decides the order of the groups.
    std::vector<EntityType> kinds;
    const char* shown;  // the kind the preview draws
    PreviewKind preview = PreviewKind::PLAIN;
    ActionAnimation attack = ActionAnimation::Attack;
    ActionAnimation idle = ActionAnimation::Idle;
    const char* note = "";
};

using E = EntityType;

// The table is a function static, and the registered builders rely on that: they keep pointers to
// its rows, which must neither move nor be destroyed while a template can still be built. The row
// order is also the order of the cards in Entries.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows{
        {EnemyType::SWORD, {E::SWORD_1, E::SWORD_2, E::SWORD_3}, "SWORD_2", PreviewKind::PLAIN,
         ActionAnimation::Attack, ActionAnimation::Idle, "foot soldiers"},
        {EnemyType::ARCHER, {E::ARCHER}, "ARCHER", PreviewKind::PLAIN, ActionAnimation::Attack, ActionAnimation::Idle,
         "shoots the hero after each visit"},
        {EnemyType::WIZARD, {E::WIZARD}, "WIZARD", PreviewKind::PLAIN, ActionAnimation::Attack, ActionAnimation::Idle,
         "casts at the hero from afar"},
        {EnemyType::DRAGON, {E::DRAGON}, "DRAGON", PreviewKind::PLAIN, ActionAnimation::Attack, ActionAnimation::Idle,
         "breathes fire from its floor"},
        {EnemyType::SHIELD, {E::ENEMY_SHIELD_1, E::ENEMY_SHIELD_2, E::ENEMY_SHIELD_3}, "ENEMY_SHIELD_1",
         PreviewKind::PLAIN, ActionAnimation::Shield_Pawn_Attack, ActionAnimation::Shield_Pawn_Idle,
         "the shield takes the first blows"},
        {EnemyType::PET_DRAGON, {E::PET_DRAGON_1, E::PET_DRAGON_2, E::PET_DRAGON_3}, "PET_DRAGON_1",
         PreviewKind::PET, ActionAnimation::Attack, ActionAnimation::Idle, "joins the hero"},
        {EnemyType::PRIEST, {E::PRIEST_1}, "PRIEST_1", PreviewKind::PLAIN, ActionAnimation::Buff, ActionAnimation::Idle,
         "strengthens its tower"},
        {EnemyType::BONUS_ARMOR,
         {E::BONUS_ARMOR_1, E::BONUS_ARMOR_2, E::BONUS_ARMOR_3, E::BONUS_SWORD_3, E::BONUS_SWORD_4}, "BONUS_ARMOR_1",
         PreviewKind::PLAIN, ActionAnimation::Idle, ActionAnimation::Idle, "items: armour and weapons"},
        {EnemyType::DUAL_SWORD, {E::DUAL_SWORD_1}, "DUAL_SWORD_1", PreviewKind::PLAIN, ActionAnimation::Attack,
         ActionAnimation::Idle, "strikes first against a weaker hero"},
        {EnemyType::DUAL_DRAGON, {E::DUAL_DRAGON_1}, "DUAL_DRAGON_1", PreviewKind::DUAL_HEAD, ActionAnimation::Attack,
         ActionAnimation::Idle, "two heads, two shots"},
        {EnemyType::WERE_WOLF, {E::WERE_WOLF_1}, "WERE_WOLF_1", PreviewKind::PLAIN, ActionAnimation::Attack,
         ActionAnimation::Idle, "rises once, ten times as strong"},
        {EnemyType::STAR_STRIKE, {E::SPELL_STAR_STRIKE}, "SPELL_STAR_STRIKE", PreviewKind::PLAIN,
         ActionAnimation::Idle, ActionAnimation::Idle, "spell hitting every floor"},
        {EnemyType::GOBLIN, {E::GOBLIN_1, E::BOMBER_1, E::BOMBER_2, E::BOMBER_3}, "GOBLIN_1", PreviewKind::GOBLIN,
         ActionAnimation::Attack, ActionAnimation::Idle, "goblins leave a friend, bombers explode"},
        {EnemyType::BONE_ARCHER, {E::BONE_ARCHER_1, E::BONE_ARCHER_2, E::BONE_ARCHER_3}, "BONE_ARCHER_1",
         PreviewKind::PLAIN, ActionAnimation::Attack, ActionAnimation::Idle, "undead archers"},
        {EnemyType::VAMPIRE, {E::VAMPIRE_1, E::VAMPIRE_2, E::VAMPIRE_3}, "VAMPIRE_1", PreviewKind::PLAIN,
         ActionAnimation::Attack2, ActionAnimation::Idle, "bites and drinks strength"},
        {EnemyType::NINE_TAIL, {E::NINE_TAIL}, "NINE_TAIL", PreviewKind::PLAIN, ActionAnimation::Attack_LVL1,
         ActionAnimation::Idle, "absorbs the fallen"},
        {EnemyType::LICH_KING, {E::LICH_KING, E::LICH_KING_BONE_1, E::LICH_KING_BONE_2, E::LICH_KING_BONE_3},
         "LICH_KING", PreviewKind::PLAIN, ActionAnimation::Attack_LVL1, ActionAnimation::Idle,
         "raises a bone warrior for every fallen enemy"},
        {EnemyType::BUTTERFLY, {E::BUTTERFLY}, "BUTTERFLY", PreviewKind::PLAIN, ActionAnimation::Attack,
         ActionAnimation::Idle, "flies off the first time"},
        {EnemyType::SPIDER, {E::SPIDER}, "SPIDER", PreviewKind::PLAIN, ActionAnimation::Attack,
         ActionAnimation::Idle, "strikes first"},
        {EnemyType::BEE, {E::BEE}, "BEE", PreviewKind::PLAIN, ActionAnimation::Attack, ActionAnimation::Idle,
         "stings with poison"},
    };
    return rows;
}

// Registration and the card entries both take the name from here, so the two cannot drift apart.
// The preview's root node carries it too.
std::string TemplateName(EnemyType type) { return "EnemyPreview/" + std::string(ToString(type)); }

// One interface skeleton (graphic + animator) drawing a kind, feet at the node.
// It idles until its preview loop starts.
SkeletonAnimatorUI* Figure(Node* parent, const char* name, std::string_view kind, engine::Vec2 at, float scale,
                           ActionAnimation idle = ActionAnimation::Idle) {
    Node* n = Node::Create(name, parent);
    auto* graphic = n->AddComponent<engine::SkeletonGraphic>(CharacterKit::BuildFor(kind));
    // Set directly on the graphic, so the figure already moves before anything drives the animator
    // added below.
    graphic->SetAnimation(AnimationDefine::GetAnimation(idle), true);
    graphic->canvasScale = scale;
    graphic->size = {10.f, 10.f};
    graphic->SetPosition(at);
    auto* animator = n->AddComponent<SkeletonAnimatorUI>();
    return animator;
}

// Builds the extra figures of the special previews first, then the main figure, which every kind
// has. The row's attack and idle are handed to the preview component at the end.
Node* BuildPreview(const Row& row, Node* parent) {
    Node* root = Node::Create(TemplateName(row.type), parent);
    auto* rect = root->AddComponent<engine::UIElement>();
    rect->size = {10.f, 10.f};
    EnemyPreview* preview = nullptr;
    switch (row.preview) {
        case PreviewKind::PLAIN: preview = root->AddComponent<EnemyPreview>(); break;
        case PreviewKind::PET: {
            auto* pets = root->AddComponent<DragonPetPreview>();
            // The main figure is the first dragon, so the pet card shows three: at x -110, 0 and
            // 110 with scales 150, 170 and 190, growing from left to right.
            pets->skeletonAnimator1 = Figure(root, "Pet_2", "PET_DRAGON_2", {0.f, 0.f}, 170.f);
            pets->skeletonAnimator2 = Figure(root, "Pet_3", "PET_DRAGON_3", {110.f, 0.f}, 190.f);
            preview = pets;
            break;
        }
        case PreviewKind::DUAL_HEAD: preview = root->AddComponent<DualHeadDragonPreview>(); break;
        case PreviewKind::GOBLIN: {
            auto* goblin = root->AddComponent<GoblinPreview>();
            // What a goblin leaves behind: a plain soldier that hops out as it falls.
            SkeletonAnimatorUI* drop = Figure(root, "Drop", "SWORD_1", {80.f, 0.f}, 150.f);
            // The soldier starts hidden, and the preview gets its node so that it can be shown
            // when the goblin falls.
            drop->GetNode()->SetActive(false);
            goblin->drop = drop->GetNode();
            preview = goblin;
            break;
        }
    }
    // Makes room for the extra figures: the first pet stands at -110, and the goblin at -50 leaves
    // space for the drop at 80. The other previews have a single figure, centred at 0.
    float x = row.preview == PreviewKind::PET ? -110.f : (row.preview == PreviewKind::GOBLIN ? -50.f : 0.f);
    // The row's idle is passed in here and stored again as idleAnim below, so the figure starts in
    // the same pose its preview returns to. For the shield card both are Shield_Pawn_Idle.
    preview->skeletonAnimator =
        Figure(root, "Figure", row.shown, {x, 0.f}, row.preview == PreviewKind::PET ? 150.f : 190.f, row.idle);
    preview->attackAnim = row.attack;
    preview->idleAnim = row.idle;
    return root;
}

}  // namespace

void RegisterTemplates() {
    for (const Row& row : Rows()) {
        std::string name = TemplateName(row.type);
        if (engine::Prefabs::Has(name)) continue;
        // Captures a pointer to the row instead of copying it, which holds because the table lives
        // until the program ends. It would dangle if Rows returned its table by value.
        const Row* r = &row;
        engine::Prefabs::Register(name, [r](Node* parent) { return BuildPreview(*r, parent); });
    }
}

// Returns fresh copies on each call, while the templates are registered just once: names already
// taken are skipped. Registering comes first so that each template name in the result can be
// instantiated.
std::vector<EnemyInfo> Entries() {
    RegisterTemplates();
    std::vector<EnemyInfo> infos;
    for (const Row& row : Rows())
        infos.push_back({row.kinds, row.type, std::string(ToString(row.type)), row.note, TemplateName(row.type)});
    return infos;
}

namespace {
// A kind's name without its look number: BOMBER_2 → BOMBER, BONUS_ARMOR_1 → BONUS_ARMOR.
std::string KindFamily(EntityType type) {
    std::string name(ToString(type));
    // Finds the last character that is not a digit. In BOMBER_2 that is the underscore at index 6,
    // and cutting there leaves BOMBER. A name without trailing digits, such as WIZARD, stays
    // whole, as does one whose digits do not follow an underscore.
    const size_t cut = name.find_last_not_of("0123456789");
    if (cut != std::string::npos && cut + 1 < name.size() && name[cut] == '_') name.resize(cut);
    return name;
}
}  // namespace

// Keeps two lists in step: groups[i] holds the kinds whose family is names[i], in order of first
// appearance. The items card gives two groups, three BONUS_ARMOR kinds and two BONUS_SWORD kinds.
// A group is created with its first kind in it, so none is ever empty.
std::vector<std::vector<EntityType>> Explains(const EnemyInfo& card) {
    std::vector<std::string> names;
    std::vector<std::vector<EntityType>> groups;
    for (EntityType kind : card.entityTypes) {
        const std::string family = KindFamily(kind);
        // Drops the three bone warriors but keeps LICH_KING itself, which has no number to cut and
        // is a family of its own.
        if (family == "LICH_KING_BONE") continue;
        auto at = std::find(names.begin(), names.end(), family);
        if (at == names.end()) {
            names.push_back(family);
            groups.push_back({kind});
        } else {
            groups[size_t(at - names.begin())].push_back(kind);
        }
    }
    return groups;
}

// Walks the levels in order, carrying along the kinds already introduced, so the result depends on
// the order of the list. An empty result means that each group explained had a member in sight.
std::vector<std::string> CardsOutOfSight(const std::vector<LevelData>& levels) {
    const std::vector<EnemyInfo> cards = Entries();
    std::vector<EntityType> introduced;
    std::vector<std::string> out;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelData& level = levels[i];
        const EnemyInfo* card = PopupEnemyInfo::NewEnemyInfo(level, cards, introduced);
        if (!card) continue;
        // The whole card counts as introduced, not just the kinds this level holds: after the
        // goblin card the three bombers are on the list as well. The look-ups for later levels are
        // given this list.
        introduced.insert(introduced.end(), card->entityTypes.begin(), card->entityTypes.end());
        std::vector<EntityType> inSight;
        if (level.myTowerData.HasBonus)
            for (const auto& b : level.myTowerData.bonusData) inSight.push_back(b.bonusData.type);
        // The first enemy tower is taken as the nearest one. The check for an empty list must
        // stay, since front() on an empty vector is undefined.
        if (!level.enemyTowerDatas.empty())
            for (const FloorData& floor : level.enemyTowerDatas.front().floorDatas)
                for (const EntityData& occupant : floor.enemyDatas) inSight.push_back(occupant.type);
        for (const auto& group : Explains(*card)) {
            // One member of a group is enough: a BOMBER_3 in sight covers all the bombers, but it
            // does not cover the goblins on the same card, which form a group of their own.
            const bool seen = std::any_of(group.begin(), group.end(), [&](EntityType k) {
                return std::find(inSight.begin(), inSight.end(), k) != inSight.end();
            });
            // One line for each unseen group, so a single card can add several. Levels are
            // reported counting from 1, hence i + 1.
            if (!seen)
                out.push_back("level " + std::to_string(i + 1) + ": the " + std::string(ToString(card->enemyType)) +
                              " card explains " + KindFamily(group.front()) +
                              ", but none stands in the hero's tower or the nearest enemy tower");
        }
    }
    return out;
}

// Listed by card, not by occupant kind, so BONUS_ARMOR stands for the weapons on the items card
// too.
std::vector<EnemyType> BonusColored() { return {EnemyType::PET_DRAGON, EnemyType::BONUS_ARMOR, EnemyType::STAR_STRIKE}; }

}  // namespace EnemyCodex
