#pragma once
// Where the player stands in the campaign: "Level N of M" and the chapter of the level (the
// levels that share a backdrop, with the backdrop's name). The win and skin popups carry it,
// refreshed every time they open and when the language changes.

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CampaignLine : public engine::Component {
public:
    struct Place {
        int level = 1;
        int total = 1;
        int chapter = 1;     // from 1: one per band of levels on one backdrop
        int firstLevel = 1;  // the chapter's levels, first to last (the last capped at total)
        int lastLevel = 1;
        std::string backdrop;  // the backdrop's name ("meadow"); empty when none is known
    };
    // The current level's place, from LevelController and BGController.
    static Place Now();
    // The phrase key naming a backdrop ("CHAPTER_MEADOW").
    static std::string BackdropKey(const std::string& backdrop);

    engine::Ref<engine::Node> levelLine;
    engine::Ref<engine::Node> chapterLine;

    void OnEnable() override { Refresh(); }
    // A language change re-reads the backdrop's name.
    void LateUpdate() override;
    void Refresh();

    // Two lines centred at `at` on a new child of `parent`, `width` pixels wide.
    static CampaignLine* Build(engine::Node* parent, engine::Vec2 at, float width, float fontSize = 26.f);

private:
    int shownRevision = -1;
};
