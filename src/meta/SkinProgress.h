#pragma once
// The free route to skins: every won level fills a meter of kWinsPerSkin wins, and a full meter
// unlocks the next locked skin of the list (in SkinType order) without a video. The count
// toward the next skin lives under "SkinProgress"; a free unlock is saved through SkinHelper
// like a video's, but not worn: the player chooses when to wear it.

#include <optional>
#include <string>

class SkinHelper;

class SkinProgress {
public:
    static constexpr int kWinsPerSkin = 5;

    struct Win {
        int before = 0;  // wins on the meter before this one
        int after = 0;   // and after it (0 again when it filled)
        std::optional<std::string> unlocked;  // the skin the full meter gave
        bool counted = false;  // false: nothing left to unlock, the meter stands still
    };

    // Wins on the meter now, 0 … kWinsPerSkin - 1 (a stored value outside reads as 0).
    static int Wins();
    // The skin a full meter would give now, or none when every skin is owned.
    static std::optional<std::string> NextLockedSkin(SkinHelper& helper);
    // One more won level: fills the meter, and a full one unlocks the next locked skin and
    // sends "skin_progress_unlock" to both analytics services.
    static Win RecordWin(SkinHelper& helper);
};
