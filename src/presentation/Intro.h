#pragma once
// The scene transition: a circle mask that opens on the level (Show) and closes over it
// (Close), calling back when its animation ends. After Close the screen stays covered until
// the next Show.

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

enum class IntroState : int {
    Default = 0,
    Open = 1,
    Close = 2,
};

class Intro : public engine::Component {
public:
    engine::Ref<engine::Node> circleMask;
    std::function<void()> onShowed;
    std::function<void()> onClosed;

    // Scale of the mask's hole when fully open (it covers the whole screen).
    float openScale = 1.f;
    float openDuration = 0.6f;
    float closeDuration = 0.6f;

    void Show(std::function<void()> callback);
    void Close(std::function<void()> callback);
    // Ends of the Open and Close states.
    void OnOpened();
    void OnClosed();

    IntroState State() const { return state; }
    // Plays a state of the transition from its beginning; the name is the state's.
    void Play(IntroState s);

    static Intro* Build(engine::Node* canvas);

private:
    IntroState state = IntroState::Default;
    engine::TweenHandle animTween;
};
