#pragma once
// Desktop keys of the battle. Esc opens and closes the settings (and closes any closable popup),
// F11 or Alt+Enter toggles full screen, M switches the sound as the settings switch does, R
// restarts through the restart button's path, Ctrl+Q quits (saving first, as the settings
// panel's Quit), and the keyboard plays: Left/Right choose a tower,
// Up/Down a floor (a marker shows which), Enter or Space taps it the way a finger would, so the
// interface still comes first. While a popup is open nothing reaches a floor. A press of the
// mouse or a finger hides the marker; the next arrow, Enter or Space shows it again where it
// was. M briefly shows whether the sound is now on or off.
//
// Popups register so that Esc can close them and floors stay out of reach while they show;
// Enter or Space then presses the newest open popup's main button (the first of the named
// buttons that shows), and Esc, Enter or Space the lose popup's restart, so no popup is a dead
// end for the keyboard:
//   KeyboardControl::Instance()->AddPopup(popupNode, [ref] { if (auto* p = ref.Get()) p->Hide(); },
//                                         {"ContinueButton"});
// The tutorial and the main menu take the same keys; what they lack (the tutorial's restart,
// the menu's floors and settings) does nothing.

#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "foundation/Singleton.h"

class Floor;
class PopupSetting;
class PopupLose;
class SoundSign;
class Tower;

class KeyboardControl : public Singleton<KeyboardControl>, public engine::KeyHandler, public engine::PointerHandler {
public:
    engine::Ref<PopupSetting> popupSetting;
    engine::Ref<PopupLose> popupLose;
    engine::Ref<SoundSign> soundSign;  // what M shows (none: M only switches)
    engine::Ref<engine::Node> marker;  // the focus marker (made in Awake when unset)
    bool restartKey = true;            // R restarts the level (the tutorial has no restart)

    // A popup shown while its node is active; `close` (may be empty) is what Esc does to it,
    // `mainButtons` the names of the buttons under it that Enter and Space press, `arrows` (may
    // be empty) what the arrow keys do on it (-1/+1 across, -1/+1 up and down).
    using Arrows = std::function<void(int across, int down)>;
    void AddPopup(engine::Node* root, std::function<void()> close, std::vector<std::string> mainButtons = {},
                  Arrows arrows = nullptr);
    bool AnyPopupOpen() const;

    // The focus: tower 0 is the hero's, 1.. the enemy towers nearest first; floor 0 the bottom.
    int FocusTower() const { return towerIndex; }
    int FocusFloor() const { return floorIndex; }
    Floor* FocusedFloor() const;
    bool MarkerShown() const;

    bool OnKey(const engine::KeyEvent& key) override;
    // Sees every press before the interface and takes none.
    bool OnPointerDown(engine::Vec2 screen) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Where a finger would touch the floor: a point of its tap area no interface covers.
    static bool TouchPoint(Floor* floor, engine::Vec2& screen);

private:
    struct Popup {
        engine::Ref<engine::Node> root;
        std::function<void()> close;
        std::vector<std::string> mainButtons;
        Arrows arrows;
    };
    Tower* TowerAt(int index) const;
    int TowerCount() const;
    void Clamp();
    void ShowFocus();
    void MoveFocus(int towers, int floors);
    void TapFocused();
    // The open popup drawn over the others (null: none).
    const Popup* TopOpenPopup() const;
    void CloseTopPopup();
    void PressMainButton();

    std::vector<Popup> popups;
    int towerIndex = 1;
    int floorIndex = 0;
    bool focusShown = false;
    bool hiddenByPointer = false;        // the focus is kept while the mouse is in use
    std::vector<engine::Vec2> ownTaps;   // presses Enter made, not the player's pointer
};
