#pragma once
// The first run's guided fight ("Tutorial"): one enemy tower, only its bottom floor can be
// tapped, a hand points at it, and when the tower falls Daruka carries Hana off and the game
// loads "GameScene". "CompleteTutorialKey" is stored before that closing scene starts.

#include <functional>
#include <string>

#include "battle/GameController.h"
#include "level/LevelDataSO.h"

namespace engine {
class UIText;
}
class NPC;

class TutorialController : public GameController {
public:
    // --- scene references (editor values) ------------------------------------------------
    LevelDataSO levelDesign;
    engine::Ref<engine::Node> tutorialRibbon;
    engine::Ref<engine::UIText> tutorialText;
    engine::Ref<NPC> hanaNPC;
    engine::Ref<NPC> dakuraNPC;
    int showTutorialHandTime = 0;
    // Where Hana stands on the player's floor 1 (the floor's own space): beside the hero's spot.
    engine::Vec3 hanaPosition{-0.56f, 0.15f, 0.f};
    // Phrase key → the text shown (the scene sets the localization's translation).
    std::function<std::string(const std::string&)> translate = [](const std::string& key) { return key; };

    static constexpr float kHintInterval = 5.f;
    static constexpr float kHintShowSeconds = 1.25f;
    static constexpr int kGuideHandEvents = 12;

    void Start() override;
    void InitNPCData() override;
    const NPCData* GetNPCData() override { return nullptr; }
    void OnTouchFloor(Floor* floor) override;
    void SetIsFighting(bool fighting, float delay = 0.f) override;

    void ShowTutorialText(const std::string& text);
    void HideTutorialText();
    void ShowTutorialStep1();
    void ShowTutorialStep2();

    void InitLevel(const LevelData& data);
    Entity* CreateLevelOccupant(const EntityData& data) override;
    // A death in the tutorial starts no loss sequence.
    bool HeroDeathLosesLevel() const override { return false; }
    bool KeepsBattleModel() const override { return false; }
    void OnCompleteTower() override;

    // The floor the tutorial points at: the bottom floor of the first enemy tower (a cleared
    // floor still shrinking away does not count).
    Floor* GuidedFloor() const;
    // Floors of the first enemy tower that still hold someone.
    int FloorsLeft() const;
    // Repeating hints started so far (each runs beside the others).
    int HintLoopsStarted() const { return hintLoops; }

private:
    bool OnExchangeEnd(Floor* floor) override {
        AfterTutorialExchange(floor);
        return true;
    }
    void AfterTutorialExchange(Floor* floor);
    engine::Routine HintLoop();
    void PlayEnding();

    int hintLoops = 0;
};
