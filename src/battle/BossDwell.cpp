/*
 * Once per level, glides the camera to the level's boss and shows a banner with its name and
 * strength, then gives the camera back. Update picks the boss when the hero object changes and
 * holds it in `pending` until the camera and the battle are free; Begin then takes the focus, and
 * a timer or a tap leads to Finish. `dwelling` stays set until the camera reports its return, so
 * no second dwell starts in between. The levels already handled are kept in a stored list, which
 * outlasts a restart of the level.
 */
#include "battle/BossDwell.h"

#include <algorithm>

#include "battle/GameController.h"
#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "foundation/GameConstant.h"
#include "foundation/StoredList.h"
#include "level/LevelController.h"
#include "meta/EnemyType.h"
#include "meta/PopupEnemyInfo.h"
#include "meta/codex/EnemyCodex.h"
#include "presentation/CameraController.h"
#include "presentation/UiStyle.h"
#include "world/BossEntity.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

namespace {
const char* const kKey = GameConstant::PPrefKey::ShowedBossLevels;
// The camera looks a little above the boss's feet: its badge and head in the middle.
constexpr float kFocusRise = 0.6f;

int LevelNumber() {
    LevelController* lc = LevelController::Instance();
    return lc ? lc->CurrentLevel() : 0;
}
}  // namespace

// Gathers two candidates in one pass: the strongest living boss kind, and the strongest other
// enemy at or above the threshold. A boss kind wins whatever the numbers: with a boss of 80 and a
// giant of 5000, the boss of 80 is returned. On equal strength the first one met stays. Null when
// neither exists.
Entity* BossDwell::FindBoss(const Player* hero) {
    GameController* gc = GameController::Instance();
    if (!gc || !hero) return nullptr;
    Entity* bossKind = nullptr;
    Entity* giant = nullptr;
    // Widened before multiplying, so a very strong hero cannot overflow an int.
    const long long threshold = static_cast<long long>(kStrengthFactor) * hero->strength;
    for (Entity* e : gc->EnemyTowerOccupants()) {
        if (!e || !e->IsAlive || !dynamic_cast<Enemy*>(e)) continue;
        if (dynamic_cast<BossEntity*>(e)) {
            if (!bossKind || e->strength > bossKind->strength) bossKind = e;
        } else if (e->strength >= threshold && (!giant || e->strength > giant->strength)) {
            giant = e;
        }
    }
    return bossKind ? bossKind : giant;
}

// The first codex entry that lists the occupant's type gives the key; a null or unlisted occupant
// gives an empty one.
std::string BossDwell::NameKey(const Entity* occupant) {
    if (!occupant) return {};
    for (const EnemyInfo& info : EnemyCodex::Entries())
        if (std::find(info.entityTypes.begin(), info.entityTypes.end(), occupant->entityType) != info.entityTypes.end())
            return EnemyNameKey(info.enemyType);
    return {};
}

Entity* BossDwell::Focus() const { return focus.Get(); }

bool BossDwell::ShownAlready(int level) const {
    std::vector<int> levels = StoredList::Numbers(kKey);
    return std::find(levels.begin(), levels.end(), level) != levels.end();
}

void BossDwell::Remember(int level) {
    std::vector<int> levels = StoredList::Numbers(kKey);
    // Each level is stored once, however often it is remembered.
    if (std::find(levels.begin(), levels.end(), level) != levels.end()) return;
    levels.push_back(level);
    StoredList::SetNumbers(kKey, levels);
}

void BossDwell::Update() {
    GameController* gc = GameController::Instance();
    Player* hero = gc && gc->HasLevel() ? gc->Hero() : nullptr;
    if (!hero) return;
    // A new level, or the same one again: look once at what it shows.
    if (!(Ref<Player>(hero) == checkedHero)) {
        // A dwell still running from the previous hero ends without a glide, before the new level
        // is looked at.
        if (dwelling) Finish(true);
        checkedHero = hero;
        checkedLevel = LevelNumber();
        // The boss is chosen once here, against the hero's strength at this moment; his later
        // gains do not change the choice.
        pending = ShownAlready(checkedLevel) ? nullptr : FindBoss(hero);
    }
    if (dwelling || !pending.Get()) return;
    CameraController* cam = CameraController::Instance();
    // Nothing is dropped while these checks fail: `pending` stays, and the next frame tries again.
    // The dwell so waits out the opening camera move, a fight and an open codex popup.
    if (!cam || !cam->FramingActive() || gc->IsFighting()) return;
    if (auto* codex = gc->Screens().popupEnemyInfo.Get(); codex && codex->IsShown()) return;
    Begin(pending.Get());
}

void BossDwell::Begin(Entity* boss) {
    pending = nullptr;
    // Stored at the start rather than the end, so a restart in the middle of the dwell does not
    // show it again.
    Remember(checkedLevel);
    CameraController* cam = CameraController::Instance();
    if (!cam || !boss) return;
    dwelling = true;
    focus = boss;
    if (engine::LocalizedText* name = nameText.Get()) name->SetKey(NameKey(boss));
    if (engine::UIText* number = numberText.Get()) number->SetText(std::to_string(boss->strength));
    if (Node* c = caption.Get()) c->SetActive(true);
    cam->HoldFocus(boss->Position() + Vec3(0.f, kFocusRise, 0.f), kFocusSize, kGlideSeconds);
    Ref<BossDwell> self(this);
    // The delay counts from the start of the glide, so the full hold remains once the camera has
    // arrived.
    holdTween = Tween::DelayedCall(kGlideSeconds + kHoldSeconds, [self] {
        if (auto* d = self.Get()) d->Finish(false);
    });
}

// Also works before the dwell has begun: a waiting boss is given up and its level is stored as
// shown. During the camera's return, it cuts the rest of the glide.
void BossDwell::Skip() {
    if (dwelling) Finish(true);
    if (pending.Get()) {
        pending = nullptr;
        Remember(checkedLevel);
    }
}

void BossDwell::Finish(bool instant) {
    // After a skip the timer is still running; left alive, it would call Finish a second time.
    holdTween.Kill();
    if (Node* c = caption.Get()) c->SetActive(false);
    // The focus clears at once, while `dwelling` holds until the camera is back.
    focus = nullptr;
    CameraController* cam = CameraController::Instance();
    if (!cam) {
        // With no camera there is no return to wait for, and no callback would ever clear the
        // flag.
        dwelling = false;
        return;
    }
    Ref<BossDwell> self(this);
    // Play waits for the camera to be back on the framing.
    cam->ReleaseFocus(instant ? 0.f : kReturnSeconds, [self] {
        if (auto* d = self.Get()) d->dwelling = false;
    });
}

BossDwell* BossDwell::Build(Node* canvas) {
    Node* root = Node::Create("BossDwell", canvas);
    // Clear, full screen: a tap anywhere skips, and never reaches a floor.
    auto* veil = root->AddComponent<engine::UIImage>();
    veil->Stretch();
    veil->cornerRadius = 0.f;
    veil->color = engine::Color(0, 0, 0, 0);
    auto* skip = root->AddComponent<engine::UIButton>();
    skip->pressedLook = false;

    Node* banner = Node::Create("Banner", root);
    engine::UIImage* face = UiStyle::Face(banner, {420.f, 170.f}, UiStyle::kPanel, UiStyle::kPanelDark, 28.f);
    face->SetAnchor({0.5f, 0.f});
    face->SetPosition({0.f, 215.f});
    // The banner's faces let taps through to the full-screen button behind them.
    face->raycastTarget = false;
    engine::UIText* title = UiStyle::PhraseLabel(banner, "Title", "BOSS_TITLE", {380.f, 46.f}, 32.f);
    title->SetPosition({0.f, -52.f});
    title->color = UiStyle::kGold;
    engine::UIText* name = UiStyle::Label(banner, "Name", "", {300.f, 56.f}, 40.f);
    name->SetPosition({-50.f, 10.f});
    name->color = engine::Color::Hex(0xFF8A7A);
    Node* plate = Node::Create("Number", banner);
    engine::UIImage* plateFace = UiStyle::Face(plate, {110.f, 56.f}, engine::Color::Hex(0xC8383A), engine::Color::Hex(0x9A2426), 28.f);
    plateFace->SetPosition({150.f, 10.f});
    plateFace->raycastTarget = false;
    engine::UIText* number = UiStyle::Label(plate, "Value", "", {100.f, 50.f}, 34.f);
    engine::UIText* hint = UiStyle::PhraseLabel(banner, "Skip", "BOSS_SKIP", {300.f, 30.f}, 22.f);
    hint->SetPosition({0.f, 62.f});
    hint->bold = false;
    hint->color = engine::Color::Hex(0xE6E0F5);

    // The controller sits on its own node, outside the root that is switched off between dwells,
    // so hiding the caption leaves Update running to find the next boss.
    auto* dwell = Node::Create("BossDwellController")->AddComponent<BossDwell>();
    dwell->caption = root;
    // Begin sets the key for each boss; the label is built empty.
    dwell->nameText = name->GetNode()->AddComponent<engine::LocalizedText>();
    dwell->numberText = number;
    Ref<BossDwell> self(dwell);
    skip->onClick = [self] {
        if (auto* d = self.Get()) d->Skip();
    };
    // Hidden until Begin, otherwise the clear veil would take the battle's taps.
    root->SetActive(false);
    return dwell;
}
