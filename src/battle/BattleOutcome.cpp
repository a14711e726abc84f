#include "battle/BattleOutcome.h"

#include <functional>
#include <memory>

#include "battle/GameController.h"
#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "foundation/PPrefWrapper.h"
#include "level/LevelController.h"
#include "meta/PopupSkin.h"
#include "presentation/BloodEffectController.h"
#include "presentation/Intro.h"
#include "presentation/PopupLose.h"
#include "presentation/SoundController.h"
#include "presentation/VictoryCelebration.h"
#include "services/AdMediationManager.h"
#include "services/AppOpenAdManager.h"
#include "services/PlatformAnalyticsManager.h"
#include "services/ProductAnalyticsManager.h"
#include "services/TrackingKey.h"
#include "services/TrackingManager.h"
#include "world/Player.h"

using engine::Node;
using engine::Ref;
using engine::Tween;

namespace {
int CurrentLevelNumber() {
    LevelController* lc = LevelController::Instance();
    return lc ? lc->CurrentLevel() : 0;
}

// A level's outcome: the event with its "level" parameter, then its parameterless per-level
// name, to the platform service and then to the product service.
void SendOutcome(const char* event, const char* perLevelName, int level) {
    namespace K = GameConstant::TrackingKey;
    std::string named = fmt::format(fmt::runtime(perLevelName), level);
    PlatformAnalyticsManager::LogEvent(event, {{K::level, int64_t(level)}});
    PlatformAnalyticsManager::LogEvent(named);
    ProductAnalyticsManager::LogEvent(event, {{K::level, int64_t(level)}});
    ProductAnalyticsManager::LogEvent(named);
}
}  // namespace

void BattleOutcome::Reset() {
    completed_ = false;
    won_ = false;
    comingSoonShown_ = false;
    comingSoonPending_ = false;
}

void BattleOutcome::ForgetWin() {
    completed_ = false;
    won_ = false;
    comingSoonPending_ = false;
}

void BattleOutcome::OnLastTowerFell() {
    LevelController* lc = LevelController::Instance();
    if (lc && lc->CanNextLevel()) completed_ = true;
    // The last level's end waits for the exchange to end: a bomber's blast lands after its
    // death, and a hero it kills has not won.
    else comingSoonPending_ = true;
}

bool BattleOutcome::TakeComingSoonDue() {
    if (!comingSoonPending_) return false;
    comingSoonPending_ = false;
    return true;
}

void BattleOutcome::ShowComingSoon() {
    comingSoonShown_ = true;
    SendWinEvents();
    if (LevelController* lc = LevelController::Instance()) lc->OnShowComingSoon();
    if (Node* panel = owner_.Screens().comingSoonPanel.Get()) panel->SetActive(true);
}

void BattleOutcome::DoWin() {
    won_ = true;
    Ref<GameController> self(&owner_);
    // The last kill pays out on the spot, as every other one does after the jump back: its
    // droplets fly to the hero and his number counts up; the level closes only once it shows.
    struct Closing {
        bool gainShown = false;
        bool waiting = false;  // the win step ran and waits for the gain
        std::function<void()> close;
    };
    auto closing = std::make_shared<Closing>();
    if (auto* blood = BloodEffectController::Instance()) blood->MoveBloodToPlayer();
    auto gainDone = [closing] {
        if (closing->gainShown) return;
        closing->gainShown = true;
        if (closing->waiting && closing->close) {
            auto close = std::move(closing->close);
            closing->close = nullptr;
            close();
        }
    };
    if (Player* hero = owner_.Hero(); hero && hero->IsAlive) {
        hero->AddStrengthAfterJump(gainDone);
        // The celebration only shows; every step below keeps its own time.
        if (auto* v = owner_.Screens().victory.Get()) v->Play(hero->Position());
        Ref<Player> cheering(hero);
        Tween::DelayedCall(kCheerDelay, [cheering] {
            if (Player* p = cheering.Get()) p->Cheer();
        });
    } else {
        gainDone();
    }
    // A gain that never reports must not hold the level.
    Tween::DelayedCall(kWinGainTimeout, gainDone);
    Tween::DelayedCall(1.f, [self, closing] {
        GameController* gc = self.Get();
        if (!gc) return;
        // OnCompleteLevel
        gc->Outcome().SendWinEvents();
        // The win fills the free-skin meter; the skin popup shows what it gave.
        if (auto* popup = gc->Screens().popupSkin.Get()) popup->RecordWin();
        if (auto* s = SoundController::Instance()) {
            s->PlayWinSound();
            s->PauseBGM();
        }
        // The skin reward popup follows, with the level's captive; its next-level button closes
        // the level.
        closing->close = [self] {
            GameController* g = self.Get();
            if (!g) return;
            auto closeLevel = [self] {
                GameController* g2 = self.Get();
                if (!g2) return;
                if (auto* blood = BloodEffectController::Instance()) blood->MoveBloodToPlayer();
                auto advance = [] {
                    if (auto* s = SoundController::Instance()) s->ResumeBGM();
                    if (auto* lc = LevelController::Instance()) lc->NextLevel();
                };
                if (auto* i = g2->Screens().intro.Get()) i->Close(advance);
                else advance();
            };
            if (auto* v = g->Screens().victory.Get()) v->Hide();
            if (auto* popup = g->Screens().popupSkin.Get()) popup->Show(g->GetNPCData(), closeLevel);
            else closeLevel();
        };
        closing->waiting = true;
        if (closing->gainShown) {
            auto close = std::move(closing->close);
            closing->close = nullptr;
            close();
        }
    });
}

void BattleOutcome::NextLevel() {
    Ref<GameController> self(&owner_);
    auto notify = [self](const char* key, bool closeButton) {
        if (GameController* g = self.Get(); g && g->Screens().showAdNotify)
            g->Screens().showAdNotify(engine::Localization::Get().Translate(key), closeButton);
    };
    auto hideNotice = [self] {
        if (GameController* g = self.Get(); g && g->Screens().hideAdNotify) g->Screens().hideAdNotify();
    };
    auto resumeMusic = [] {
        if (auto* s = SoundController::Instance()) s->ResumeBGM();
    };
    notify("LOADING", false);
    if (auto* s = SoundController::Instance()) s->PauseBGM();
    if (auto* aoa = AppOpenAdManager::Instance()) aoa->AllowAOA(false);
    auto success = std::make_shared<bool>(false);
    auto succeeded = [self, success, resumeMusic, hideNotice] {
        *success = true;
        resumeMusic();
        GameController* g = self.Get();
        if (!g) return;
        auto advance = [self] {
            GameController* g2 = self.Get();
            if (!g2) return;
            LevelController* lc = LevelController::Instance();
            if (lc && lc->CanNextLevel()) {
                lc->NextLevel();
            } else {
                if (lc) lc->OnShowComingSoon();
                g2->Outcome().comingSoonShown_ = true;
                if (Node* panel = g2->Screens().comingSoonPanel.Get()) panel->SetActive(true);
            }
            // The level has advanced: the events carry the new level number.
            if (GameController* g3 = self.Get()) g3->Outcome().SendWinEvents();
        };
        // The skipped level is over: its lose popup goes, or it would stay over the skin popup.
        if (auto* lose = g->Screens().popupLose.Get()) lose->Hide();
        if (auto* popup = g->Screens().popupSkin.Get()) popup->Show(g->GetNPCData(), advance);
        else advance();
        hideNotice();
    };
    auto failed = [notify, resumeMusic] {
        resumeMusic();
        notify("WATCH_AD_FAIL", true);
    };
    auto closed = [success, notify, resumeMusic, hideNotice] {
        resumeMusic();
        hideNotice();
        if (!*success) notify("WATCH_AD_CLOSE", true);
    };
    AdMediationManager::ShowRewardedAd(nullptr, succeeded, failed, closed);
    if (auto* aoa = AppOpenAdManager::Instance()) aoa->AllowAOA(true);
}

void BattleOutcome::OnPlayerDie() {
    SendLoseEvents();
    if (auto* p = owner_.Screens().popupLose.Get()) p->Show();
    if (auto* s = SoundController::Instance()) s->PlayLoseSound();
}

// --- analytics ---------------------------------------------------------------------------------------

void BattleOutcome::SendLevelEnterEvents() {
    int level = CurrentLevelNumber();
    namespace K = GameConstant::TrackingKey;
    if (level <= 10) TrackingManager::TrackDay0Event(fmt::format(fmt::runtime(K::d0_level_enter), level));
    PlatformAnalyticsManager::LogEvent(K::level_start, {{K::level, int64_t(level)}});
    ProductAnalyticsManager::LogEvent(K::level_start, {{K::level, int64_t(level)}});
    std::string once = fmt::format(fmt::runtime(K::level_enter_without_params), level);
    if (PPrefWrapper::HasKey(once)) return;
    PlatformAnalyticsManager::LogEvent(once);
    ProductAnalyticsManager::LogEvent(once);
    PPrefWrapper::SetInt(once, 1);
}

void BattleOutcome::SendWinEvents() {
    int level = CurrentLevelNumber();
    namespace K = GameConstant::TrackingKey;
    if (level <= 10) TrackingManager::TrackDay0Event(fmt::format(fmt::runtime(K::d0_level_win), level));
    SendOutcome(K::level_win, K::level_win_without_params, level);
}

void BattleOutcome::SendLoseEvents() {
    namespace K = GameConstant::TrackingKey;
    SendOutcome(K::level_fail, K::level_fail_without_params, CurrentLevelNumber());
}
