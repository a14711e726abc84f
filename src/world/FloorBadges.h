#pragma once
// Keeps the numbers of one floor readable: every strength badge sits above its owner's head,
// armour and shield values ride beside it as small badges, plates grow with their digits, and
// badges that would touch are stacked (the later one goes above, on the same centre line) or,
// when even that leaves the storey, shrunk. Badges stay over their floor and wholly on screen:
// they slide in from a side, and one with no room on screen (a tower at the edge) is hidden
// rather than cut. The hero takes part while he stands on this floor; his numbers hide while
// he is in the air.
//
// Presentation only: it moves and sizes label nodes, nothing a rule reads.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class Entity;
class Floor;
namespace engine {
class TextLabel;
}

class FloorBadges : public engine::Component {
public:
    // Badge look at full size (world units).
    static constexpr float kFontSize = 0.3f;
    static constexpr float kHeight = 0.34f;
    static constexpr float kPadding = 0.16f;
    static constexpr float kMinWidth = 0.5f;
    static constexpr float kSideScale = 0.75f;  // armour and shield badges
    static constexpr float kGap = 0.04f;
    static constexpr float kMaxGroupWidth = 1.8f;  // never wider than the floor
    static constexpr float kMinFit = 0.45f;
    static constexpr float kRoofRoom = 0.8f;
    static constexpr float kMaxSlide = 0.3f;  // how far a badge may slide off its owner's head
    static constexpr float kEdgeMargin = 0.04f;  // kept free at the floor's sides and the screen's
    static constexpr float kLandedSlack = 0.05f;  // the hero counts as standing within this
    static constexpr float kStackReach = 0.6f;  // of a badge's height: a badge this close above joins its column
    // Label nodes glide to their places at this rate (1/s).
    static constexpr float kFollowRate = 18.f;

    // Width of a line of the number font (bold) at `fontSize`: the advance widths of the
    // digits and signs the badges show, outline included.
    static float TextWidth(const std::string& text, float fontSize);
    // Height above an entity's feet of the top of its head (headgear included).
    static float HeadHeight(const Entity* entity);

    void LateUpdate() override;
    // Lays out at once, without gliding (tests, tools and the first frame).
    void LayoutNow() { Layout(false); }

private:
    void Layout(bool glide);
    float lastFit = 1.f;
};
