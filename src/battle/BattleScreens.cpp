/*
 * Answers whether the coming-soon panel is visible, replays the one shared jump effect wherever it
 * is asked to, and passes the HUD's actions on to the level, the design sheet and the log.
 */
#include "battle/BattleScreens.h"

#include "battle/DesignSheet.h"
#include "battle/GameController.h"
#include "battle/LogCanvas.h"
#include "engine/Node.h"
#include "engine/render/ParticleSystem.h"
#include "presentation/SkeletonAnimator.h"

// A panel that is itself active under a hidden parent counts as not up.
bool BattleScreens::ComingSoonPanelUp() const {
    const engine::Node* panel = comingSoonPanel.Get();
    return panel && panel->ActiveInHierarchy();
}

void BattleScreens::PlayJumpEffect(engine::Vec3 worldPosition) {
    engine::Node* effect = jumpEffect.Get();
    if (!effect) return;
    effect->SetActive(true);
    effect->SetPosition(worldPosition);
    // The skeleton animation is preferred; particles play only when there is none.
    if (auto* anim = effect->GetComponentInChildren<SkeletonAnimator>(true)) anim->SetAnimation("JumpEffect", nullptr, false, 1.f);
    else if (auto* dust = effect->GetComponentInChildren<engine::ParticleSystem>(true)) dust->Play();
}

void BattleScreens::HUDRestart() { owner_.Level().Restart(); }

void BattleScreens::OnReloadDesignButtonClick() { DesignSheet::Reload(owner_); }

void BattleScreens::OnClearLogButtonClick() {
    if (auto* log = LogCanvas::Instance()) log->Clear();
}
