#pragma once
// How the game's own ad providers look: the rewarded video (a full-screen panel with a
// countdown, a progress bar and a close button; the reward comes when the countdown ends) and
// the app-open splash of the game's news (closed by its button). Both sit on their own canvas
// above everything and survive scene loads, so their callbacks always run.
//
// While one shows, it takes every key before the scene below does (only the full-screen keys
// pass): Esc is its close button, and on the splash Enter and Space close it too.

#include <functional>

#include "engine/Component.h"
#include "engine/Input.h"

namespace engine {
class Node;
class UIImage;
class LocalizedText;
}  // namespace engine

// The keys of an ad screen: `onEscape` and `onConfirm` (may be empty) run on Esc and on
// Enter/Space; every other key stops here, the full-screen ones excepted.
class AdScreenKeys : public engine::Component, public engine::KeyHandler {
public:
    std::function<void()> onEscape;
    std::function<void()> onConfirm;
    // Before the battle's keys and the main menu's.
    static constexpr int kPriority = engine::Input::kInterfacePriority + 5;

    bool OnKey(const engine::KeyEvent& key) override;
    void OnEnable() override;
    void OnDisable() override;
};

class RewardedVideoPanel : public engine::Component {
public:
    float seconds = 15.f;
    std::function<void()> rewarded;
    std::function<void()> closed;

    void Update() override;
    // The close button: ends the video now (no reward before the countdown's end).
    void Close();
    float Remaining() const { return remaining; }
    bool Rewarded() const { return rewardGiven; }

    static RewardedVideoPanel* Open(float seconds, std::function<void()> rewarded, std::function<void()> closed);

    engine::UIImage* progressFill = nullptr;
    engine::LocalizedText* countdown = nullptr;
    engine::Node* scenery = nullptr;

private:
    float remaining = -1.f;
    float clock = 0.f;
    bool rewardGiven = false;
    bool closing = false;
};

class AppOpenSplash : public engine::Component {
public:
    std::function<void()> closed;
    void Close();
    static AppOpenSplash* Open(std::function<void()> shown, std::function<void()> closed);

private:
    bool closing = false;
};

namespace AdScreens {
// Makes the providers show these screens.
void Install();
}  // namespace AdScreens
