#pragma once
// Runs one action after a wait of scaled game time. The wait belongs to the component: when
// the component is destroyed first, the action never runs.

#include <functional>

#include "engine/Component.h"

class DelayFunctionHelper : public engine::Component {
public:
    DelayFunctionHelper() = default;
    DelayFunctionHelper(std::function<void()> action, float delayTime)
        : _action(std::move(action)), _delayTime(delayTime) {}

    void delayFunction(std::function<void()> action, float delayTime);
    void StartFunction();

private:
    engine::Routine Wait(std::function<void()> action, float delayTime);
    std::function<void()> _action;
    float _delayTime = 0.f;
};
