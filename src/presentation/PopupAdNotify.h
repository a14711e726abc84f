#pragma once
// The short notice of the rewarded-video flows ("LOADING", "WATCH_AD_FAIL", "WATCH_AD_CLOSE").
// Without its close button only Hide from the flow closes it.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class UIText;
}

class PopupAdNotify : public engine::Component {
public:
    engine::Ref<engine::UIText> content;
    engine::Ref<engine::Node> closeButton;

    void Show(const std::string& text, bool showCloseButton);
    void Hide();
    bool IsShown() const;
    bool CloseButtonShown() const;

    static PopupAdNotify* Build(engine::Node* canvas);
};
