#pragma once
// SkeletonAnimator for skeletons drawn inside the interface (codex and skin previews). The
// differences: the graphic is looked up once, when this component is created (add the
// SkeletonGraphic first); a missing animation is logged as an error; completions run in
// unscaled time, unaffected by slow motion, and take no extra delay.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "presentation/AnimationDefine.h"

class SkeletonAnimatorUI : public engine::Component {
public:
    using ActionAnimation = AnimationDefine::ActionAnimation;
    using Callback = std::function<void()>;

    void Awake() override;

    void SetAnimation(ActionAnimation actionAnimation, Callback callBack = nullptr, bool isLoop = false,
                      float speed = 1.f);
    float GetCurrentAnimationDuration();

    void FlipForward();
    void FlipBackward();
    void FlipTo(const engine::Node* target);
    void DoFade(float duration = 0.5f);
    // Replaces the data asset, clears the graphic and re-initialises it.
    void SetSkin(engine::SkeletonDataPtr skeletonDataAsset);

    engine::SkeletonGraphic* GetSkeletonAnimation() const { return skeletonGraphic.Get(); }
    ActionAnimation CurrentAnimation() const { return currentAnimation; }

private:
    engine::Ref<engine::SkeletonGraphic> skeletonGraphic;
    ActionAnimation currentAnimation = ActionAnimation::None;
    engine::TweenHandle completeTween;
    engine::TweenHandle fadeTween;
};
