#pragma once
// The settings panel: the language dropdown and the one sound switch that drives music and
// sound effects together, plus a way to the studio's other games, a close button and Quit
// (the game ends after writing what it keeps in memory; Ctrl+Q does the same).
//
// On its first start it listens to the dropdown, selects the option of the current language,
// shows the switch as the music flag is (without toggling anything), and only then attaches
// the switch to SoundController's SwitchBGM + SwitchSFX. The hint switch shows and stores
// "HintColours".

#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class UIDropdown;
}
class SliderButton;

class PopupSetting : public engine::Component {
public:
    PopupSetting();

    engine::Ref<SliderButton> audioSliderButton;
    engine::Ref<engine::UIDropdown> languageDropdown;
    // The beatable-floor marks on enemy badges, stored as "HintColours" (1 on, the default).
    engine::Ref<SliderButton> hintSliderButton;
    // Option text → language name of the localization library.
    std::map<std::string, std::string> languageByLocal;
    // The "more games" button (the battle opens PopupMoreGame).
    std::function<void()> onMoreGames;

    void Start() override;
    void Show();
    void Hide();
    void Toggle();
    bool IsShown() const;
    // What one tap on the sound switch does, from anywhere (the M key).
    void ToggleSound();
    // Ends the game, saving first.
    static void Quit();

    // Builds the panel (hidden) under an interface canvas node.
    static PopupSetting* Build(engine::Node* canvas);

private:
    void OnLanguageChosen(int index);
    bool started = false;
};
