#pragma once
// The hero's look at one hero level: the skeleton that draws it and how its strike is played.

#include "engine/Object.h"

class SkeletonAnimator;

struct AnimationData {
    // On a child of the MCSkin's node.
    engine::Ref<SkeletonAnimator> skeletonAnimator;
    // Extra seconds after the strike animation ends before its completion runs.
    float delayAfter = 0.f;
    // Playback speed of the strike at this level.
    float speed = 1.f;
};
