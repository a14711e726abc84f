#pragma once
// Floating "-N" over an entity that lost strength: appears at pos + (0, kRise), drifts sideways
// and a little down for 0.5 s, fades for 0.5 s and goes back to the pool. It stays between the
// owner's feet and its badge, and out of the way of the texts already floating. A badge that
// moves under it later (a landing hero, a floor that shifts) makes it step aside again.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine {
class TextLabel;
}

class MinusStrengthText : public engine::Component {
public:
    engine::Ref<engine::TextLabel> textMesh;

    // Template of the pooled text; the built-in look unless the scene names another.
    static inline std::string templateName = "Effect/MinusText";
    static constexpr float kMoveDuration = 0.5f;
    static constexpr float kRise = 0.45f;
    static constexpr float kFallShare = 0.3f;   // of the random 0.3..0.5 fall
    static constexpr float kDodge = 0.38f;      // sideways step away from another text
    static constexpr float kDodgeDown = 0.22f;
    static constexpr float kFadeDuration = 0.5f;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void Show(int number, engine::Vec3 pos, bool isMoveToLeft);
    // Takes a free instance from the pool (making one when all are busy) and shows it.
    static MinusStrengthText* Spawn(int number, engine::Vec3 pos, bool isMoveToLeft);
    // Hides every instance that still exists.
    static void Clean();
    // Every text in use that a badge covers steps to the nearest clear spot: once this frame,
    // after every LateUpdate, so it sees where all the badges of every floor ended up (each floor
    // lays out its badges in its own LateUpdate and asks for this).
    static void KeepClear();
    // Instances made so far that still exist.
    static std::vector<MinusStrengthText*> Instances();
    static void RegisterTemplates();

    bool InUse() const;

private:
    void ReturnToPool();
    static engine::Rect PathFor(const std::string& text, float fontSize, engine::Vec3 start, engine::Vec3 drift);
    static engine::Rect WorldBox(const engine::TextLabel& text);
    static engine::Rect Shifted(const engine::Rect& r, engine::Vec3 by);
    engine::Rect path;  // world box swept by the text while it moves
    engine::Vec3 from, drift, dodge;  // the move, and the step aside added to it
    float progress = 0.f;             // eased share of the move done
    engine::Rect Remaining() const;
    void StepAside(const std::vector<engine::Rect>& badges);
    static void KeepClearNow();
    static inline bool keepClearDue = false;
    static std::vector<engine::Ref<MinusStrengthText>>& allInstance();

    engine::Color _color;
    bool _bindColor = false;
    engine::TweenHandle moveTween;
    engine::TweenHandle fadeTween;
};
