#pragma once
// A character of the tutorial's closing scene (Hana, the captive, and Daruka, who carries her
// off): a world skeleton, a name plate and a speech bubble.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Node;
class SkeletonAnimation;
class TextLabel;
}  // namespace engine

class TutorialActor : public engine::Component {
public:
    engine::Ref<engine::SkeletonAnimation> skeleton;
    engine::Ref<engine::Node> namePlate;
    engine::Ref<engine::Node> chatBox;
    engine::Ref<engine::TextLabel> chatText;
    static constexpr float kChatFontSize = 0.19f;  // world units
    static constexpr float kChatMaxWidth = 2.9f;

    // Shows the bubble with the text. A forced text replaces whatever is shown; an unforced
    // one is ignored while the bubble already shows a text.
    void ShowChat(const std::string& text, bool force);
    void HideChat();
    bool IsChatShown() const;
    const std::string& ChatText() const;
    void HideName();
    // False (and a warning) when the skeleton has no such animation.
    bool PlayAnimation(const std::string& name, bool loop);
    const std::string& CurrentAnimation() const { return current; }

    // Hana and Daruka, with the skeleton data that carries their scene's animations
    // ("Idle", "Idle2" for Hana, "Kidnap" for Daruka).
    static TutorialActor* BuildHana(engine::Node* parent, const std::string& name);
    static TutorialActor* BuildDaruka(engine::Node* parent, const std::string& name);

private:
    std::string current;
};
