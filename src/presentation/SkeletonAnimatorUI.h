#pragma once
// SkeletonAnimator for skeletons drawn inside the interface (codex and skin previews). The
// differences: the graphic is looked up once, when this component is created (add the
// SkeletonGraphic first); a missing animation is logged as an error; completions and fades run
// in unscaled time, unaffected by slow motion, and take no extra delay.

#include "engine/skeleton/SkeletonGraphic.h"
#include "presentation/SkeletonAnimatorBase.h"

class SkeletonAnimatorUI : public SkeletonAnimatorBase<engine::SkeletonGraphic> {
public:
    SkeletonAnimatorUI() : SkeletonAnimatorBase(/*realTime=*/true, /*missingIsError=*/true) {}

    void Awake() override {
        skeletonGraphic = GetNode() ? GetNode()->GetComponent<engine::SkeletonGraphic>() : nullptr;
    }

    void SetAnimation(ActionAnimation actionAnimation, Callback callBack = nullptr, bool isLoop = false,
                      float speed = 1.f) {
        Play(actionAnimation, std::move(callBack), isLoop, speed, 0.f);
    }

    engine::SkeletonGraphic* GetSkeletonAnimation() const { return skeletonGraphic.Get(); }

protected:
    engine::SkeletonGraphic* Target() override { return skeletonGraphic.Get(); }

private:
    engine::Ref<engine::SkeletonGraphic> skeletonGraphic;
};
