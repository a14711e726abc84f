/*
 * Both entry points start a separate Wait coroutine per call; StartFunction passes copies of the
 * stored action and delay, so it can be repeated.
 */
#include "foundation/DelayFunctionHelper.h"

engine::Routine DelayFunctionHelper::Wait(std::function<void()> action, float delayTime) {
    co_await engine::Seconds(delayTime);
    if (action) action();
}

void DelayFunctionHelper::delayFunction(std::function<void()> action, float delayTime) {
    StartRoutine(Wait(std::move(action), delayTime));
}

void DelayFunctionHelper::StartFunction() { StartRoutine(Wait(_action, _delayTime)); }
