#pragma once
// Which skins the player owns and which one is worn, kept under "UnlockedSkin" (a compact JSON
// array of names, in unlock order) and "LastSkin" (the worn skin's name).
//
// Several holders may live at once (the hero, the skin popup, a reward link). None may lose an
// unlock another one saved: before every write, and when asked whether a skin is owned, a
// holder merges the stored list into its own (stored order first, then its own names the store
// lacks).

#include <optional>
#include <string>
#include <vector>

class SkinHelper {
public:
    // Reads the store. On a fresh install it unlocks DEFAULT, wears it and dispatches one
    // "OnSetSkin".
    SkinHelper();

    void LoadFromSave();
    bool HasUnlockSkin(const std::string& skinName);
    // Appends and saves a name not owned yet; any text is accepted.
    void Unlock(const std::string& skinName);
    // The stored "LastSkin", or empty when the key is absent.
    std::string GetLastSkin() const;
    // Stores the name and dispatches "OnSetSkin" with it; neither ownership nor existence is checked.
    void SetLastSkin(const std::string& skinName);
    void Save();

    const std::vector<std::string>& UnlockedSkin() const { return unlockedSkin; }

    // Compact JSON array of strings: ["DEFAULT","ZORO","MIKU"].
    static std::string ToJson(const std::vector<std::string>& names);
    // Null when the text is not a JSON array of strings; duplicates after the first are dropped.
    static std::optional<std::vector<std::string>> ParseUnlocked(const std::string& text);

private:
    // Stored list first, then this holder's names the store lacks.
    void MergeStored();

    std::vector<std::string> unlockedSkin;
    std::string defaultSkinName;
};
