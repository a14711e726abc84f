/*
 * Works out which level and chapter the player is on and writes both into two localized labels.
 * Now derives a Place from the level and backdrop controllers, and Refresh turns it into phrase
 * keys and parameters. Refresh runs on enable and again from LateUpdate whenever the localization
 * revision differs from the last one shown.
 */
#include "presentation/CampaignLine.h"

#include <algorithm>
#include <cctype>

#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIText.h"
#include "level/LevelController.h"
#include "presentation/BGController.h"
#include "presentation/UiStyle.h"

using engine::Node;

// Without a LevelController the Place keeps its defaults, level 1 of 1. Clamping the level keeps
// the chapter arithmetic at 1 or above.
CampaignLine::Place CampaignLine::Now() {
    Place p;
    if (LevelController* lc = LevelController::Instance()) {
        p.total = std::max(1, lc->totalLevel);
        p.level = std::clamp(lc->CurrentLevel(), 1, p.total);
    }
    int band = 5;
    BGController* bg = BGController::Instance();
    if (bg) band = std::max(1, bg->changeBgDuration);
    // With bands of 5, level 12 gives 11 / 5 + 1 = chapter 3, covering levels 11 to 15, or 11 to
    // 13 when the total is 13.
    p.chapter = (p.level - 1) / band + 1;
    p.firstLevel = (p.chapter - 1) * band + 1;
    p.lastLevel = std::min(p.total, p.chapter * band);
    if (bg) {
        int index = bg->IndexForLevel(p.level);
        if (index >= 0 && size_t(index) < bg->bgDatas.size()) p.backdrop = bg->bgDatas[size_t(index)].name;
    }
    return p;
}

std::string CampaignLine::BackdropKey(const std::string& backdrop) {
    std::string key = "CHAPTER_";
    // The cast matters because toupper is undefined for negative char values.
    for (char c : backdrop) key += char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

void CampaignLine::LateUpdate() {
    if (engine::Localization::Get().Revision() != shownRevision) Refresh();
}

void CampaignLine::Refresh() {
    // Recorded before the labels are written, so LateUpdate stays quiet until the next revision
    // change.
    shownRevision = engine::Localization::Get().Revision();
    const Place p = Now();
    if (Node* n = levelLine.Get())
        if (auto* text = n->GetComponent<engine::LocalizedText>()) {
            text->parameters = {std::to_string(p.level), std::to_string(p.total)};
            text->Refresh();
        }
    if (Node* n = chapterLine.Get())
        if (auto* text = n->GetComponent<engine::LocalizedText>()) {
            // A backdrop without a name of its own reads as the chapter's number alone.
            text->SetKey(p.backdrop.empty() ? "CHAPTER_NUMBER" : "CHAPTER");
            text->parameters = {std::to_string(p.chapter), std::to_string(p.firstLevel), std::to_string(p.lastLevel)};
            // The name goes in as a fourth parameter, already translated, which is why a language
            // change needs a full Refresh.
            if (!p.backdrop.empty()) text->parameters.push_back(engine::Localization::Get().Translate(BackdropKey(p.backdrop)));
            text->Refresh();
        }
}

CampaignLine* CampaignLine::Build(Node* parent, engine::Vec2 at, float width, float fontSize) {
    Node* root = Node::Create("CampaignLine", parent);
    auto* box = root->AddComponent<engine::UIElement>();
    box->size = {width, fontSize * 2.6f};
    box->SetPosition(at);
    auto* line = root->AddComponent<CampaignLine>();
    engine::UIText* level = UiStyle::PhraseLabel(root, "LevelOf", "LEVEL_OF", {width, fontSize * 1.25f}, fontSize);
    level->SetPosition({0.f, -fontSize * 0.62f});
    level->color = engine::Color::Hex(0xFFFFFF);
    engine::UIText* chapter = UiStyle::PhraseLabel(root, "Chapter", "CHAPTER", {width, fontSize * 1.2f}, fontSize * 0.8f);
    chapter->SetPosition({0.f, fontSize * 0.66f});
    chapter->color = UiStyle::kGold;
    line->levelLine = level->GetNode();
    line->chapterLine = chapter->GetNode();
    return line;
}
