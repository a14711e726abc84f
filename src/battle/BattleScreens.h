#pragma once
// What the battle shows around the fight and how the HUD reaches the battle: the popups, the
// intro curtain, the win's celebration, the coming-soon panel, design mode's busy sign, the jump
// effect and the rewarded video's notice, wired once by the scene builder; and the HUD's actions
// (restart, design mode's reload and clear-log). Owned by the scene's GameController.

#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Node;
}
class GameController;
class PopupLose;
class PopupEnemyInfo;
class PopupSkin;
class PopupNPC;
class PopupWin;
class PopupAdNotify;
class PopupSetting;
class Intro;
class VictoryCelebration;

class BattleScreens {
public:
    explicit BattleScreens(GameController& owner) : owner_(owner) {}
    BattleScreens(const BattleScreens&) = delete;
    BattleScreens& operator=(const BattleScreens&) = delete;

    // --- scene references (editor values) ------------------------------------------------------
    engine::Ref<PopupEnemyInfo> popupEnemyInfo;
    engine::Ref<PopupSkin> popupSkin;
    engine::Ref<PopupNPC> popupNPC;
    engine::Ref<PopupLose> popupLose;
    engine::Ref<PopupWin> popupWin;
    engine::Ref<PopupAdNotify> popupAdNotify;
    engine::Ref<PopupSetting> popupSetting;
    engine::Ref<Intro> intro;
    // The win's celebration over the battle (none in the tutorial).
    engine::Ref<VictoryCelebration> victory;
    engine::Ref<engine::Node> comingSoonPanel;
    engine::Ref<engine::Node> jumpEffect;
    // Design mode's busy sign while a reload reads the sheet.
    engine::Ref<engine::Node> loading;
    // The notice of the rewarded-video flow (the scene wires its notice popup).
    std::function<void(const std::string& text, bool showCloseButton)> showAdNotify;
    std::function<void()> hideAdNotify;

    bool ComingSoonPanelUp() const;
    void PlayJumpEffect(engine::Vec3 worldPosition);

    // --- the HUD's actions ---------------------------------------------------------------------
    void HUDRestart();
    void OnReloadDesignButtonClick();
    void OnClearLogButtonClick();

private:
    GameController& owner_;
};
