/*
 * Turns one table of enemy families into codex entries and the animated previews they refer to.
 * Entries registers a template for each row, then returns the texts and template names; when a
 * template is built, BuildPreview reads the same row to choose the preview component, figures and
 * animations. The rows must outlive the registered functions, which keep pointers to them. A new
 * family therefore starts as a row, and needs new building code only if its preview has extra
 * figures or behaviour.
 */
#include "meta/codex/EnemyCodex.h"

#include <string>

#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/UIElement.h"
#include "meta/DragonPetPreview.h"
#include "meta/DualHeadDragonPreview.h"
#include "meta/GoblinPreview.h"
#include "presentation/SkeletonAnimatorUI.h"
#include "presentation/art/CharacterKit.h"

using engine::Node;
using ActionAnimation = AnimationDefine::ActionAnimation;

namespace EnemyCodex {

namespace {

// Chooses the component put on the preview's root, and with it the extra figures, the main
// figure's offset and its scale.
enum class PreviewKind { PLAIN, PET, DUAL_HEAD, GOBLIN };

// Rows are filled by position, so a new field belongs at the end, where its default serves the
// existing rows.
struct Row {
    EnemyType type;
    std::vector<EntityType> kinds;
    // Kept as text because CharacterKit looks the figure up by name. The compiler can't check it
    // against kinds, so a spelling mistake shows only when the preview is built.
    const char* shown;  // the kind the preview draws
    PreviewKind preview = PreviewKind::PLAIN;
    // Families without the common attack name their own, such as Buff for the priest. Items and
    // the spell use Idle here, so their attack looks the same as their rest.
    ActionAnimation attack = ActionAnimation::Attack;
    ActionAnimation idle = ActionAnimation::Idle;
    const char* note = "";
};

using E = EntityType;

// A function static, built on first use and never changed afterwards. That keeps each row's
// address fixed, which the registered builders rely on; the table's order is also the order of the
// entries.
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

// The one place that forms this name. The registry, the preview's root node and the codex entry
// all use it, so they can't drift apart.
std::string TemplateName(EnemyType type) { return "EnemyPreview/" + std::string(ToString(type)); }

// One interface skeleton (graphic + animator) drawing a kind, feet at the node.
// It idles until its preview loop starts.
SkeletonAnimatorUI* Figure(Node* parent, const char* name, std::string_view kind, engine::Vec2 at, float scale,
                           ActionAnimation idle = ActionAnimation::Idle) {
    Node* n = Node::Create(name, parent);
    auto* graphic = n->AddComponent<engine::SkeletonGraphic>(CharacterKit::BuildFor(kind));
    // Set on the graphic itself, so the figure moves even before the animator is given anything to
    // play. Shield bearers pass their own idle; the extra figures use the default.
    graphic->SetAnimation(AnimationDefine::GetAnimation(idle), true);
    graphic->canvasScale = scale;
    graphic->size = {10.f, 10.f};
    graphic->SetPosition(at);
    auto* animator = n->AddComponent<SkeletonAnimatorUI>();
    // The animator is returned because the previews store animators; a caller that needs the node,
    // as the goblin's drop does, gets it from there.
    return animator;
}

// Works in two stages: the switch adds the component and any extra figures, then the shared tail
// adds the main figure and the animations through the base pointer.
Node* BuildPreview(const Row& row, Node* parent) {
    Node* root = Node::Create(TemplateName(row.type), parent);
    auto* rect = root->AddComponent<engine::UIElement>();
    rect->size = {10.f, 10.f};
    // The switch covers every PreviewKind. A new kind without a case would leave this null, and it
    // is dereferenced right after the switch.
    EnemyPreview* preview = nullptr;
    switch (row.preview) {
        case PreviewKind::PLAIN: preview = root->AddComponent<EnemyPreview>(); break;
        case PreviewKind::PET: {
            auto* pets = root->AddComponent<DragonPetPreview>();
            // The three pets stand side by side and grow from left to right: the main figure at
            // -110 with scale 150, this one at 0 with 170 and the third at 110 with 190.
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
            // Hidden until the preview shows it; otherwise the soldier would stand beside a goblin
            // that has not fallen yet.
            drop->GetNode()->SetActive(false);
            goblin->drop = drop->GetNode();
            preview = goblin;
            break;
        }
    }
    // A single figure stands in the middle. The goblin moves to -50 to make room for its drop at
    // 80, and the first pet takes the left place.
    float x = row.preview == PreviewKind::PET ? -110.f : (row.preview == PreviewKind::GOBLIN ? -50.f : 0.f);
    preview->skeletonAnimator =
        Figure(root, "Figure", row.shown, {x, 0.f}, row.preview == PreviewKind::PET ? 150.f : 190.f, row.idle);
    // The animations are handed over after the component was added, so a preview can't count on
    // them while it is being added to the node.
    preview->attackAnim = row.attack;
    preview->idleAnim = row.idle;
    return root;
}

}  // namespace

// Safe to repeat, since a name already present is skipped; Entries calls it each time.
void RegisterTemplates() {
    for (const Row& row : Rows()) {
        std::string name = TemplateName(row.type);
        if (engine::Prefabs::Has(name)) continue;
        // The pointer goes to the static table, not to the loop variable, so it still holds when
        // the template is built much later, and the row's list of kinds isn't copied.
        const Row* r = &row;
        engine::Prefabs::Register(name, [r](Node* parent) { return BuildPreview(*r, parent); });
    }
}

std::vector<EnemyInfo> Entries() {
    // Comes first so that each template name in the returned entries already has a builder behind
    // it.
    RegisterTemplates();
    std::vector<EnemyInfo> infos;
    for (const Row& row : Rows())
        infos.push_back({row.kinds, row.type, std::string(ToString(row.type)), row.note, TemplateName(row.type)});
    return infos;
}

// A list of its own, not derived from the rows: a new family that belongs in this group has to be
// added here as well.
std::vector<EnemyType> BonusColored() { return {EnemyType::PET_DRAGON, EnemyType::BONUS_ARMOR, EnemyType::STAR_STRIKE}; }

}  // namespace EnemyCodex
