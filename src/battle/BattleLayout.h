#pragma once
// What a player sees of the battle, measured on the 540×960 reference screen (pixels, y down):
// the interface drawn over the world, every visible world text, and every floor with whether a
// tap there counts. The readability checks and `simulate --layout` read it; it draws nothing.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "presentation/CameraController.h"

class GameController;

struct BattleLayout {
    struct Text {
        std::string text;
        engine::Rect rect;
    };
    struct FloorBox {
        int tower = -1;  // -1: the hero's tower, else the enemy tower's index (0 = nearest)
        int index = 0;
        engine::Rect rect;
        bool tappable = false;  // a tap there would start a turn now
        bool playable = false;  // it would once the turn in progress is over
    };
    engine::Vec2 view{540.f, 960.f};
    std::vector<engine::Rect> hud;
    std::vector<Text> texts;
    std::vector<FloorBox> floors;

    static BattleLayout Capture();
    // Rect helpers (screen space, y down).
    static bool Overlap(const engine::Rect& a, const engine::Rect& b);
    static bool Inside(const engine::Rect& inner, const engine::Rect& outer);
};

// The heights the camera keeps on screen for tower pair `index` (0: the hero's tower and the
// nearest enemy tower): from the ground to the top floor of the taller tower and a bit of roof.
CameraController::FramingNeed BattleFramingNeed(const GameController* gc, int index);
