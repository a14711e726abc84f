/*
 * Assembles the tutorial by building the ordinary battle scene with a different controller and
 * then adapting it. The level text is parsed first, so a bad sheet leads to "GameScene" before
 * anything is built. After that the controller gets its level, translation, ribbon and two
 * characters, which its Start and later steps use.
 */
#include "battle/TutorialScene.h"

#include <vector>

#include "battle/BattleScene.h"
#include "battle/KeyboardControl.h"
#include "battle/TutorialCast.h"
#include "battle/TutorialController.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "level/EditUtils.h"
#include "meta/NPC.h"
#include "presentation/BGController.h"
#include "presentation/UiStyle.h"

using engine::Node;

namespace {

std::string TutorialPhrase(const std::string& key) { return engine::Localization::Get().Translate(key); }

// A node of the scene being built: under the background load's holder when there is one.
Node* FindBuilt(const std::string& name) {
    Node* holder = engine::Scene::Current().BuildParent();
    if (!holder) return engine::Scene::Current().FindNode(name);
    // A depth-first search with its own stack. Children are pushed in reverse so that the first
    // child is visited first, and among equal names the earliest in tree order wins. The holder
    // itself never matches.
    std::vector<Node*> stack{holder};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n != holder && n->Name() == name) return n;
        for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

}  // namespace

// Returns null when the sheet gives no level, after asking for the battle scene; callers must
// allow for that.
TutorialController* BuildTutorialScene(const std::string& levelSheet) {
    std::string error;
    auto levels = EditUtils::CreateLevelDatas(levelSheet, nullptr, &error);
    if (!levels || levels->empty()) {
        engine::Log::Error("The tutorial level does not parse ({}); going on to the battle", error.empty() ? "no level" : error);
        engine::SceneManager::LoadScene("GameScene");
        return nullptr;
    }

    BattleSceneOptions options;
    options.withLevelController = false;
    options.makeController = [](Node* n) -> GameController* { return n->AddComponent<TutorialController>(); };
    // The cast holds because makeController above adds a TutorialController. Changing that factory
    // means changing this line too.
    auto* tutorial = static_cast<TutorialController*>(BuildBattleScene(options));
    // Only the first level of the sheet is used. It has to be set before Start runs, which passes
    // it to InitLevel.
    tutorial->levelDesign.levelData = levels->front();
    tutorial->translate = TutorialPhrase;

    // The battle's level badge and restart have no place in the guided fight, nor has R.
    for (const char* name : {"LevelBadge", "RestartButton"})
        if (Node* n = FindBuilt(name)) n->SetActive(false);
    if (auto* keys = tutorial->GetNode()->GetComponent<KeyboardControl>()) keys->restartKey = false;

    // Without a canvas both ribbon references stay empty, and the controller's text methods then
    // do nothing. The ribbon is left active, so its phrase shows until the guided floor is tapped.
    if (Node* canvas = FindBuilt("Canvas")) {
        Node* ribbon = Node::Create("TutorialRibbon", canvas);
        auto* face = UiStyle::Face(ribbon, {460.f, 86.f}, UiStyle::kGold, UiStyle::kGoldDark, 30.f);
        face->SetAnchor({0.5f, 0.f});
        face->SetPosition({0.f, 150.f});
        // Keeps the ribbon from catching taps meant for what lies behind it.
        face->raycastTarget = false;
        engine::UIText* text = UiStyle::PhraseLabel(ribbon, "TutorialText", "TUTO_TAP", {420.f, 70.f}, 32.f);
        tutorial->tutorialRibbon = ribbon;
        tutorial->tutorialText = text;
    }

    // The tutorial is drawn on the first level's backdrop.
    if (Node* presentation = FindBuilt("Presentation"))
        if (auto* bg = presentation->GetComponent<BGController>()) bg->currentLevel = [] { return 1; };

    Node* world = FindBuilt("World");
    // Hana gets no position here because InitNPCData moves her onto the player's second floor.
    NPC* hana = TutorialCast::BuildHana(world);
    NPC* daruka = TutorialCast::BuildDaruka(world);
    // Daruka waits out of sight, up and to the left, until he swoops in.
    daruka->GetNode()->SetPosition({-3.8f, 9.5f, 0.f});
    tutorial->hanaNPC = hana;
    tutorial->dakuraNPC = daruka;
    return tutorial;
}
