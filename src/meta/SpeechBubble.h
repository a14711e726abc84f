#pragma once
// Builders of the speech bubble every talker shares: a paper bubble with its tail down-left, a
// Chatbox on it and a typewriter label. Both start hidden.

#include "engine/Math.h"

namespace engine {
class Node;
}
class Chatbox;

namespace SpeechBubble {

// World bubble at least `width` world units wide (it grows with its line), its left edge's
// middle at `at` in the parent's space.
Chatbox* BuildWorld(engine::Node* parent, engine::Vec3 at, float width);
// Interface bubble of `size` reference pixels, its centre at `at`.
Chatbox* BuildUI(engine::Node* parent, engine::Vec2 at, engine::Vec2 size, float fontSize);

}  // namespace SpeechBubble
