#pragma once
// Floating "-N" over an entity that lost strength: rises to pos + (0, 0.4), drifts down and
// sideways for 0.5 s, fades for 0.5 s and goes back to the pool.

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
    static constexpr float kFadeDuration = 0.5f;

    void Awake() override;
    void OnDestroy() override;

    void Show(int number, engine::Vec3 pos, bool isMoveToLeft);
    // Takes a free instance from the pool (making one when all are busy) and shows it.
    static MinusStrengthText* Spawn(int number, engine::Vec3 pos, bool isMoveToLeft);
    // Hides every instance that still exists.
    static void Clean();
    // Instances made so far that still exist.
    static std::vector<MinusStrengthText*> Instances();
    static void RegisterTemplates();

    bool InUse() const;

private:
    void ReturnToPool();
    static std::vector<engine::Ref<MinusStrengthText>>& allInstance();

    engine::Color _color;
    bool _bindColor = false;
    engine::TweenHandle moveTween;
    engine::TweenHandle fadeTween;
};
