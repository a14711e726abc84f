#pragma once
// Drives the whole game the way a player does, through the named buttons and the keys
// (engine/ui/UIName.h names them): `simulate`'s press:NAME and key:NAME tokens and the flow
// tests use it. Every call runs real frames of the headless loop.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace engine {
class Node;
}  // namespace engine

namespace FlowHarness {

struct OpenPopup {
    std::string name;
    std::vector<std::string> buttons;  // its visible, enabled named buttons, in draw order
    std::string text;                  // PopupAdNotify: the phrase key it shows
};

// Every open named popup, topmost first.
std::vector<OpenPopup> OpenPopups();
// The same as JSON: [{"name", "buttons", "text"?}].
nlohmann::ordered_json PopupsJson();

// The node of the topmost visible, enabled button called `name` (null: none shows).
engine::Node* FindButton(const std::string& name);
// Presses that button as a finger would, a pointer down and up at its centre (two frames);
// true only when the press went to that button. False when no such button shows.
bool Press(const std::string& name);

// "Escape", "Return" (or "Enter"), "Space", "Left", "Right", "Up", "Down", "Tab", "F11", a
// letter "a" to "z"; a "Alt+" or "Ctrl+" prefix adds the modifier. Nullopt for anything else.
std::optional<engine::KeyEvent> ParseKey(const std::string& name);
// Sends a key's press and release as the window does, and runs the frame that handles them.
void SendKey(const engine::KeyEvent& key);

// The scene's name: "StartScene", "MainMenu", "Tutorial" or "GameScene".
std::string SceneName();

}  // namespace FlowHarness
