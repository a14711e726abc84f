#pragma once
// Explains, before leaving the game, that the store's page of the studio's games will open;
// its button (a MoreGameButton) opens it.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class UIText;
}

class PopupMoreGame : public engine::Component {
public:
    PopupMoreGame() : content("This will open Talvex Lab's game listing page on Google Play store.") {}

    engine::Ref<engine::UIText> contentText;
    std::string content;  // also the phrase key of its translation

    void Awake() override;
    void Show();
    void Hide();
    bool IsShown() const;

    static PopupMoreGame* Build(engine::Node* canvas);
};
