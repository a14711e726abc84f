#pragma once
// What a player sees of the battle, measured on the 540×960 reference screen (pixels, y down):
// the interface drawn over the world, every visible world text, and every floor with whether a
// tap there counts. The readability checks and `simulate --layout` read it; it draws nothing.

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "presentation/CameraController.h"

class GameController;

struct BattleLayout {
    struct Text {
        std::string text;
        engine::Rect rect;
        // A badge (strength, armour or shield) of an occupant, or of the hero standing on a
        // floor: whose tower (-1: the hero's, else the enemy tower's index), which floor, and
        // the tower's left and right edges on screen.
        bool badge = false;
        bool strength = false;  // the strength badge itself (armour and shield ride beside it)
        int tower = -2;
        int floor = -1;
        float towerLeft = 0.f, towerRight = 0.f;
    };
    // The roof of a tower, its flag included.
    struct Top {
        int tower = -1;
        engine::Rect rect;
    };
    struct FloorBox {
        int tower = -1;  // -1: the hero's tower, else the enemy tower's index (0 = nearest)
        int index = 0;
        engine::Rect rect;
        bool tappable = false;  // a tap there would start a turn now
        bool playable = false;  // it would once the turn in progress is over
    };
    // The tick or cross beside an enemy's strength badge, while it is drawn.
    struct Mark {
        std::string badge;        // the number it marks
        engine::Rect rect;
        bool badgeShown = false;  // its badge's number shows this frame
    };
    engine::Vec2 view{540.f, 960.f};
    std::vector<engine::Rect> hud;
    std::optional<engine::Rect> levelLabel;  // the HUD's level badge, when it shows
    std::vector<Text> texts;
    std::vector<FloorBox> floors;
    std::vector<Top> tops;
    std::vector<Mark> marks;

    static BattleLayout Capture();

    // What a player would find unreadable in this frame, one line each (empty: readable):
    // overlapping texts; a badge cut by the screen's edge, or standing beyond its tower's
    // sides; a badge's mark cut by the edge or standing alone where its badge is hidden;
    // strength badges of one floor stacked out of line; a floor that can be played that
    // is not wholly on screen or lies under the interface; with `tops`, a tower's roof or flag under
    // the level label (checked when a level starts).
    struct Checks {
        bool floors = true;
        bool badges = true;
        bool tops = false;
    };
    static std::vector<std::string> Faults(const BattleLayout& layout, Checks checks);
    static std::vector<std::string> Faults(const BattleLayout& layout) { return Faults(layout, Checks{}); }
    // How far a badge may reach past its tower's side, and how far stacked badges' centres may
    // differ (pixels).
    static constexpr float kTowerSlack = 2.f;
    static constexpr float kColumnSlack = 1.f;
    // Badges count as stacked when the gap between them is at most this share of their height.
    static constexpr float kStackGap = 0.75f;
    // Rect helpers (screen space, y down).
    static bool Overlap(const engine::Rect& a, const engine::Rect& b);
    static bool Inside(const engine::Rect& inner, const engine::Rect& outer);
    // The part of `r` inside `clip` (an empty rect at the corner when they do not meet).
    static engine::Rect Intersect(const engine::Rect& r, const engine::Rect& clip);
};

// The heights the camera keeps on screen for tower pair `index` (0: the hero's tower and the
// nearest enemy tower): from the ground to the top floor of the taller tower and a bit of roof.
CameraController::FramingNeed BattleFramingNeed(const GameController* gc, int index);
