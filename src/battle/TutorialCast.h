#pragma once
// The two characters of the tutorial's closing scene, as captives (NPC): Hana, whom the hero
// came to save, and Daruka, who carries her off. Their skeletons carry the scene's animations:
// "Idle" for both, "Idle2" (struggling) for Hana and "Kidnap" for Daruka.

#include <string>

namespace engine {
class Node;
}
class NPC;

namespace TutorialCast {

NPC* BuildHana(engine::Node* parent);
NPC* BuildDaruka(engine::Node* parent);

// Plays an animation on the character's skeleton (track 0); false, with the engine's warning
// line, when the skeleton has no such animation.
bool PlayAnimation(NPC* character, const std::string& name, bool loop);
// The animation on track 0, empty when none.
std::string CurrentAnimation(const NPC* character);

}  // namespace TutorialCast
