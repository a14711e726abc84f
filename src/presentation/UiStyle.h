#pragma once
// The interface's look, in one place: the palette and the builders of panels, labels, dimmed
// backdrops and buttons that every popup and the HUD share.

#include <functional>
#include <string>

#include "engine/Math.h"

namespace engine {
class Node;
class UIImage;
class UIText;
}  // namespace engine

namespace UiStyle {

inline constexpr engine::Color kPanel = engine::Color::Hex(0x5B4B8A);
inline constexpr engine::Color kPanelDark = engine::Color::Hex(0x3A2F5E);
inline constexpr engine::Color kGreen = engine::Color::Hex(0x5CC96B);
inline constexpr engine::Color kGreenDark = engine::Color::Hex(0x2E9A45);
inline constexpr engine::Color kGold = engine::Color::Hex(0xF6C445);
inline constexpr engine::Color kGoldDark = engine::Color::Hex(0xD18B1F);
inline constexpr engine::Color kDim = engine::Color(0.08f, 0.05f, 0.15f, 0.55f);

// A rounded face with a vertical gradient, a 3 px outline and a soft shadow.
engine::UIImage* Face(engine::Node* node, engine::Vec2 size, engine::Color top, engine::Color bottom, float radius);
// A popup's panel: a raised face in the panel colours on a new child of `parent`.
engine::Node* Panel(engine::Node* parent, const char* name, engine::Vec2 size, float radius);
// A full-screen veil that also keeps presses off the world behind a popup.
engine::UIImage* Dim(engine::Node* node, engine::Color color = kDim);
// Outlined text on a child node of `parent`.
engine::UIText* Label(engine::Node* parent, const char* name, const std::string& text, engine::Vec2 size, float fontSize);
// A label showing the translation of a phrase key (refreshed when the language changes).
engine::UIText* PhraseLabel(engine::Node* parent, const char* name, const std::string& phraseKey, engine::Vec2 size,
                            float fontSize);
// Five gold stars in a row (300 x 60) centred at height `y` on a new child of `parent`.
engine::UIImage* FiveStars(engine::Node* parent, float y);
// A pill button (its face and its click) on a new child of `parent`.
engine::Node* Button(engine::Node* parent, const char* name, engine::Vec2 size, engine::Color top, engine::Color bottom,
                     std::function<void()> onClick);
// A pill button at `at` whose label (a child named "Label") shows a phrase.
engine::Node* PhraseButton(engine::Node* parent, const char* name, engine::Vec2 at, engine::Vec2 size, engine::Color top,
                           engine::Color bottom, const std::string& phraseKey, engine::Vec2 labelSize, float fontSize,
                           std::function<void()> onClick);

}  // namespace UiStyle
