#pragma once
// The sliding picture: its content slides in from 1000 px to the left (1 s) before the name
// and the line appear, and leaves up and to the right (1000 px right, 400 px up, 1 s).

#include "engine/Math.h"
#include "meta/NpcUI.h"

class NpcUIDaruka : public NpcUI {
public:
    static constexpr float kSlideDuration = 1.f;
    static constexpr engine::Vec3 kEnterFrom{-1000.f, 0.f, 0.f};
    // Interface y grows downwards: "up" is negative.
    static constexpr engine::Vec3 kLeaveBy{1000.f, -400.f, 0.f};

    void ShowText(const std::string& text) override;
    void Hide(Action onComplete) override;

private:
    engine::Vec3 startPosition{};
};
