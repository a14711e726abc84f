#pragma once
// The battle scene's keeper of progress: the ordered level list (process-wide), the current
// and the highest level reached, advancing, and random replay once the last level is won.
//
// Levels are numbered from 1; level n is element n - 1 of levelDatas. Every change of the
// current level goes through SetCurrentLevel, which stores it under "level".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Singleton.h"
#include "level/LevelData.h"
#include "level/LevelParseLog.h"

class LevelController : public Singleton<LevelController> {
public:
    // Filled by the main menu from the shipped sheet; a design reload may replace it.
    static inline std::vector<LevelData> levelDatas;

    // Parses a sheet and, only when it parses, makes it the level list. A failed sheet
    // leaves the list as it was; `error` then says why.
    static bool ReplaceLevelDatas(std::string_view csvContent, LevelParseLog* log = nullptr,
                                  std::string* error = nullptr);

    // Level setup: the battle's LevelLife::LoadNewLevel builds the current level.
    std::function<void()> loadNewLevel;
    // Shows the battle's coming-soon panel (start-up past the last level).
    std::function<void()> showComingSoonPanel;
    // Refreshes the level label; its one parameter is the current level number.
    std::function<void(int)> levelText;
    // Told the new level number after a normal advance (the rating prompt listens here).
    std::vector<std::function<void(int)>> onNewLevel;

    int totalLevel = 0;
    int startLevel = -1;  // editor setting: when not -1, offered as the starting level
    bool isPlayRandomLevel = false;
    std::vector<int> randomedLevel;  // random-replay numbers not drawn yet

    void Start() override;

    int CurrentLevel() const { return currentLevel; }
    void SetCurrentLevel(int value);

    void SaveHighestLevel(int level);
    void NextLevel();
    bool CanNextLevel() const { return currentLevel < totalLevel; }
    void LoadCurrentLevel();
    // Null outside 1 ... the size of the level list.
    const LevelData* GetCurrentLevelData() const;
    // False (with a warning) when the sheet is too short to have levels to pick from.
    bool PlayARandomLevel();
    void OnShowComingSoon();
    // Draws from the pool 10 ... totalLevel - 1 without repeats, refilling it when empty;
    // nullopt when the game has too few levels for a pool.
    std::optional<int> GetRandomLevel();

    static constexpr int kFirstRandomLevel = 10;

private:
    int currentLevel = 0;
};
