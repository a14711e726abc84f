#pragma once
// The hero's fall before the lose popup: from the fatal blow the battle darkens under a red
// veil while he falls in slow motion, and dust puffs where he lands. The lose popup keeps its
// own moment (the end of the death animation); the beat plays inside that fall and goes when
// the popup or the next attempt comes.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class UIImage;
}
class Player;

class DefeatBeat : public engine::Component {
public:
    engine::Ref<engine::UIImage> veil;  // full screen, under the popups, takes no press

    // The veil's strongest alpha and how long (real time) it takes to get there.
    static constexpr float kVeilAlpha = 0.38f;
    static constexpr float kVeilSeconds = 0.9f;
    // Game time into the death animation when the body meets the floor.
    static constexpr float kLandSeconds = 0.5f;

    void Update() override;
    bool Playing() const { return playing; }

    // Builds the veil (hidden) on `canvas` and the beat on a scene root of its own.
    static DefeatBeat* Build(engine::Node* canvas);

private:
    void Begin(Player* hero);
    void End();
    bool playing = false;
    engine::Ref<Player> fallen;
    engine::TweenHandle fadeTween;
    engine::TweenHandle landTween;
};
