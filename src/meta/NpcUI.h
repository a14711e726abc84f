#pragma once
// A captive's picture in the win popup: it pops in (scale 0 → 1 over 0.5 s), then says its
// line in its bubble; hiding closes the bubble and shrinks the picture away (0.25 s).

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class UIText;
}
class Chatbox;

class NpcUI : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::Ref<engine::UIText> nameText;
    engine::Ref<Chatbox> chatbox;
    engine::Ref<engine::Node> moveContent;

    static constexpr float kPopDuration = 0.5f;
    static constexpr float kHideDuration = 0.25f;

    virtual void ShowText(const std::string& text);
    virtual void Hide(Action onComplete);

protected:
    engine::TweenHandle moveTween;
};
