#pragma once
// The lose popup: pops its picture in (scale 0 → 1, OutBack, 0.5 s) and offers a restart.

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

class PopupLose : public engine::Component {
public:
    engine::Ref<engine::Node> loseImage;
    // The restart button's action (the battle injects it).
    std::function<void()> onRestart;
    // The skip button's action: the level skipped after a rewarded video (the battle injects it).
    std::function<void()> onSkip;

    static constexpr float kPopDuration = 0.5f;

    void Show();
    void Hide();
    void OnRestartButton();
    bool IsShown() const;

    // Builds the popup (hidden) under an interface canvas node.
    static PopupLose* Build(engine::Node* canvas);

private:
    engine::TweenHandle popTween;
};
