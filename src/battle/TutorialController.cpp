/*
 * Runs a one-tower guided fight from the opening to the scene change. Start builds the level and
 * shows the first hint; OnTouchFloor then accepts a tap on the guided floor alone, raises
 * isFighting and starts the visit. AfterTutorialExchange brings the hero home and, after the
 * enemies' reactions, starts a hint loop and releases the turn, unless that tap was on the last
 * occupied floor. OnCompleteTower leads into the ending. Steps that wait capture a Ref instead of
 * `this` and look up their objects again when they run, since these may be gone by then.
 */
#include "battle/TutorialController.h"

#include <memory>

#include "battle/TutorialCast.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/UIText.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"
#include "presentation/BGController.h"
#include "presentation/BloodEffectController.h"
#include "presentation/CameraController.h"
#include "presentation/Intro.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"
#include "meta/Chatbox.h"
#include "meta/NPC.h"
#include "world/Enemy.h"
#include "world/Floor.h"
#include "world/Player.h"
#include "world/Tower.h"

using engine::Node;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

namespace {
void SendToBoth(const std::string& eventName) {
    PlatformAnalyticsManager::LogEvent(eventName);
    ProductAnalyticsManager::LogEvent(eventName);
}
}  // namespace

void TutorialController::Start() {
    if (auto* bg = BGController::Instance()) bg->UpdateBG();
    InitLevel(levelDesign.levelData);
    Ref<TutorialController> self(this);
    auto opened = [self] {
        if (auto* t = self.Get()) t->ShowTutorialStep1();
    };
    // Without an intro there is nothing to wait for, so the first hint appears at once.
    if (auto* i = Screens().intro.Get()) i->Show(opened);
    else opened();
}

// --- level ---------------------------------------------------------------------------------

void TutorialController::InitLevel(const LevelData& data) {
    // A different number only logs a warning and the level is still built; the guidance looks at
    // the front tower alone.
    if (data.enemyTowerDatas.size() != 1)
        engine::Log::Warning("The tutorial level has {} enemy towers; it is made for one", data.enemyTowerDatas.size());
    Level().InitLevel(data);
}

// Pets and spells are not recognised here, and no extra data is copied.
Entity* TutorialController::CreateLevelOccupant(const EntityData& e) {
    // Any type without "BONUS" in it becomes an enemy. The casts give both branches the same
    // pointer type.
    return NameContains(e.type, "BONUS") ? static_cast<Entity*>(Level().CreateBonusEntity(e))
                                         : static_cast<Entity*>(Level().CreateEnemy(e));
}

// Hana is placed only when the player's tower has a floor at index 1. She is parented before her
// position is set, because hanaPosition is in that floor's own space. Daruka's text is hidden
// either way.
void TutorialController::InitNPCData() {
    Tower* mine = Field().myTower.Get();
    Floor* second = mine ? mine->GetFloor(1) : nullptr;
    if (NPC* hana = hanaNPC.Get(); hana && second) {
        second->AddNPC(hana);
        hana->GetNode()->SetParent(second->GetNode(), false);
        hana->GetNode()->SetLocalPosition(hanaPosition);
        hana->ShowText(translate("TUTO_HANA"), false);
    }
    if (NPC* daruka = dakuraNPC.Get()) daruka->HideText();
}

// --- guidance ------------------------------------------------------------------------------

Floor* TutorialController::GuidedFloor() const {
    // Null when there is no enemy tower, its Ref is empty or no floor holds anyone. With floor 0
    // cleared but not yet removed and floor 1 occupied, the result is floor 1.
    Tower* first = Field().enemyTowers.empty() ? nullptr : Field().enemyTowers.front().Get();
    if (!first) return nullptr;
    // A cleared floor shrinks away for a moment after the turn is released; the floor the
    // player is led to is the lowest one that still holds someone.
    for (int i = 0; i < first->FloorCount(); ++i)
        if (Floor* f = first->GetFloor(i); f && !f->IsEmpty()) return f;
    return nullptr;
}

// Uses the same test as GuidedFloor, so 0 here goes with a null guided floor there. A missing
// tower also counts as 0.
int TutorialController::FloorsLeft() const {
    Tower* first = Field().enemyTowers.empty() ? nullptr : Field().enemyTowers.front().Get();
    int left = 0;
    for (int i = 0; first && i < first->FloorCount(); ++i)
        if (Floor* f = first->GetFloor(i); f && !f->IsEmpty()) ++left;
    return left;
}

void TutorialController::ShowTutorialText(const std::string& text) {
    if (auto* t = tutorialText.Get()) t->SetText(text);
    if (Node* r = tutorialRibbon.Get()) r->SetActive(true);
}

void TutorialController::HideTutorialText() {
    if (Node* r = tutorialRibbon.Get()) r->SetActive(false);
}

// The focus and the hand stay until OnTouchFloor takes both off the guided floor.
void TutorialController::ShowTutorialStep1() {
    if (Floor* f = GuidedFloor()) {
        f->ShowFocus(true);
        f->ShowTutorialHand(true);
    }
}

// The second step of the guidance: once a turn on the guided floor is over, the hand comes back
// every few seconds until the player taps again. Every finished turn starts another loop.
void TutorialController::ShowTutorialStep2() {
    ++hintLoops;
    StartRoutine(HintLoop());
}

// Completion is tested again after the wait because a tap can complete the tutorial during those
// five seconds, and no hand should appear then.
engine::Routine TutorialController::HintLoop() {
    while (!Completed()) {
        co_await engine::Seconds(kHintInterval);
        if (Completed()) co_return;
        if (Floor* f = GuidedFloor()) f->ShowTutorialHandWithDuration(kHintShowSeconds);
        // The counter is shared by all running loops and rises even when no floor was found.
        // Events carry the suffixes 1 to 12; from 13 on the hand still shows but nothing is sent.
        ++showTutorialHandTime;
        if (showTutorialHandTime <= kGuideHandEvents && Utils::IsDay0())
            SendToBoth(GameConstant::TrackingKey::d0_guide_hand + std::to_string(showTutorialHandTime));
    }
}

// --- turns ---------------------------------------------------------------------------------

void TutorialController::SetIsFighting(bool fighting, float delay) { GameController::SetIsFighting(fighting, delay); }

void TutorialController::OnTouchFloor(Floor* floor) {
    if (!floor) return;
    if (NPC* hana = hanaNPC.Get()) hana->HideText();
    // A tap on any other floor ends here, having only hidden Hana's text. A null guided floor also
    // ends here, since `floor` is not null.
    if (floor != GuidedFloor()) return;
    HideTutorialText();
    floor->ShowFocus(false);
    floor->ShowTutorialHand(false);
    // Only a tap that starts a turn counts: one while the last turn finishes (the cleared floor
    // already gone) must not mark the tutorial completed, or that turn is never released.
    Player* hero = Field().player.Get();
    if (floor->IsLocked() || isFighting || !hero || !hero->IsAlive) return;
    const char* event = GameConstant::TrackingKey::d0_tutorial_step1;
    // The tapped floor still holds its occupant at this point, so 1 means this is the last fight.
    // With two occupied floors, the first tap counts 2 and sends step1, the second counts 1 and
    // sends step2.
    if (FloorsLeft() == 1) {
        // Marked before the visit starts, because AfterTutorialExchange reads it to decide whether
        // the hero jumps home, and the hint loops stop on it.
        Outcome().MarkCompleted();
        event = GameConstant::TrackingKey::d0_tutorial_step2;
    }
    if (Utils::IsDay0()) SendToBoth(event);
    ++acceptedTaps;
    // Raised before the visit so that a further tap during the turn is refused by the isFighting
    // check above.
    SetIsFighting(true, 0.f);
    VisitFloor(floor);
}

// Reached through OnExchangeEnd. A dead hero or a completed tutorial returns early with isFighting
// still raised; otherwise the release comes in the innermost callback below.
void TutorialController::AfterTutorialExchange(Floor* floor) {
    Player* hero = Field().player.Get();
    if (!hero || !hero->IsAlive) return;  // all input ends: the tutorial has no loss
    BloodEffectController* blood = BloodEffectController::Instance();
    if (Completed()) {
        // The ending scene follows; the turn is never released.
        if (blood) blood->MoveBloodToPlayer();
        return;
    }
    Tower* mine = Field().myTower.Get();
    // Integer division picks the landing floor: index 0 of one floor, 1 of two, 1 of three.
    Field().lastMyFloor = mine ? mine->GetFloor(mine->FloorCount() / 2) : nullptr;
    if (blood) blood->MoveBloodToPlayer();
    if (NPC* captive = Field().npc.Get()) captive->HideText();
    Ref<TutorialController> self(this);
    Ref<Floor> fought(floor);
    hero->JumpToFloor(Field().lastMyFloor.Get(), [self, fought] {
        TutorialController* t = self.Get();
        Player* p = t ? t->Field().player.Get() : nullptr;
        if (!p) return;
        t->HideTutorialText();
        p->AddStrengthAfterJump([self] {
            TutorialController* t2 = self.Get();
            if (!t2) return;
            t2->EnemyActionAfterMCJumpBack([self] {
                TutorialController* t3 = self.Get();
                if (!t3) return;
                // The release comes last, so taps are taken again only after the strength gain and
                // the enemies' reactions are over.
                t3->ShowTutorialStep2();
                t3->SetIsFighting(false, 0.f);
            });
        });
        Floor* f = fought.Get();
        Tower* mineNow = t->Field().myTower.Get();
        // The floor changes sides only if it still exists, is not already in the player's tower
        // and is empty; one that still holds someone stays to be fought again. This block sits
        // outside the strength callback and does not depend on it.
        if (f && !(mineNow && mineNow->ContainsFloor(f)) && f->IsEmpty()) {
            if (Tower* owner = f->parentTower.Get()) owner->RemoveFloor(f, nullptr);
            t->AddFloorForPlayerTower();
        }
    });
}

// --- the ending ----------------------------------------------------------------------------

void TutorialController::OnCompleteTower() {
    if (Field().enemyTowers.size() == 1) {
        Outcome().MarkCompleted();
        // Stored here and not in the ending's last callback, so it does not depend on that scene
        // running through.
        PPrefWrapper::SetInt(GameConstant::PPrefKey::CompleteTutorialKey, 1);
        PlayEnding();
        return;
    }
    if (Field().enemyTowers.empty()) return;
    // The front tower is taken over before the erase drops it from the list; the next tower then
    // becomes the front one that GuidedFloor reads.
    Field().myTower = Field().enemyTowers.front();
    Field().enemyTowers.erase(Field().enemyTowers.begin());
    if (auto* cam = CameraController::Instance()) {
        cam->OnCompleteATower();
        cam->MoveRight();
    }
    isFighting = true;
}

// Nested delays set the timing, counted from the call: Daruka starts moving at 1 s, seizes Hana at
// 2 s, leaves at 3.5 s, the hero speaks at 4 s and the scene closes at 5.5 s.
void TutorialController::PlayEnding() {
    Ref<TutorialController> self(this);
    Tween::DelayedCall(1.f, [self] {
        TutorialController* t = self.Get();
        NPC* hana = t ? t->hanaNPC.Get() : nullptr;
        NPC* daruka = t ? t->dakuraNPC.Get() : nullptr;
        if (!hana || !daruka) return;
        Vec3 to = hana->GetNode()->Position();
        to.y += 0.5f;
        Tween::Move(daruka->GetNode(), to, 1.f).OnComplete([self] {
            TutorialController* t2 = self.Get();
            NPC* h = t2 ? t2->hanaNPC.Get() : nullptr;
            NPC* d = t2 ? t2->dakuraNPC.Get() : nullptr;
            if (!h || !d) return;
            // Once Hana is a child of Daruka's node, the single tween that moves Daruka away
            // carries her too.
            h->GetNode()->SetParent(d->GetNode(), true);
            h->HideName();
            d->ShowText(t2->translate("TUTO_DARUKA"), true);
            TutorialCast::PlayAnimation(d, "Kidnap", false);
            TutorialCast::PlayAnimation(h, "Idle2", true);
            Tween::DelayedCall(1.5f, [self] {
                TutorialController* t3 = self.Get();
                NPC* d3 = t3 ? t3->dakuraNPC.Get() : nullptr;
                if (!d3) return;
                TutorialCast::PlayAnimation(d3, "Idle", true);
                Vec3 p = d3->GetNode()->Position();
                Tween::Move(d3->GetNode(), {p.x + 15.f, p.y + 5.f, 0.f}, 2.f);
                Tween::DelayedCall(0.5f, [self] {
                    TutorialController* t4 = self.Get();
                    if (Player* hero = t4 ? t4->Field().player.Get() : nullptr) hero->ShowText(t4->translate("TUTO_HIRO"));
                });
                // Started together with the two-second move, so it fires as the flight ends, 1.5 s
                // after the hero's line began.
                Tween::DelayedCall(2.f, [self] {
                    TutorialController* t5 = self.Get();
                    // His line may still be typing on a slow frame rate: it stands whole while
                    // the iris closes over it.
                    if (Player* hero = t5 ? t5->Field().player.Get() : nullptr)
                        if (Chatbox* box = hero->chatBox.Get()) box->Finish();
                    // Captures nothing, so the next scene loads even if the controller or the
                    // intro is gone by now.
                    auto load = [] { engine::SceneManager::LoadScene("GameScene"); };
                    if (Intro* i = t5 ? t5->Screens().intro.Get() : nullptr) i->Close(load);
                    else load();
                });
            });
        });
    });
}
