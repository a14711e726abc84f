#pragma once
// Headless runs can tap the screen at given frames (--tap FRAME:X:Y, 540×960 screen pixels),
// to open a panel or press a button before a screenshot. The taps go through Input like a
// player's and survive scene loads.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class ScriptedTaps : public engine::Component {
public:
    struct Tap {
        long long frame = 0;
        engine::Vec2 point;
    };
    std::vector<Tap> taps;  // in frame order

    void Update() override;

    // "FRAME:X:Y" → a tap; false when the text is not of that form.
    static bool Parse(const std::string& text, Tap& tap);
    // A root kept across scene loads that plays the taps.
    static ScriptedTaps* Install(std::vector<Tap> taps);
};
