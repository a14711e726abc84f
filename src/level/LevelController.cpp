/*
 * Keeps the player's place in the level list and moves it on. Start turns the two stored numbers
 * into one current level, NextLevel steps it or draws a random one, and LoadCurrentLevel hands the
 * building to the loadNewLevel callback. The number is set before each load, because
 * GetCurrentLevelData looks the record up by it. totalLevel is counted in Start, so the list has
 * to be filled before then.
 */
#include "level/LevelController.h"

#include "engine/Log.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"
#include "level/EditUtils.h"
#include "foundation/GameConstant.h"

namespace {
void WarnNoRandomPool(int totalLevel) {
    engine::Log::Warning("Random replay needs more than {0} levels; the game has {1}",
                         LevelController::kFirstRandomLevel, totalLevel);
}
}  // namespace

bool LevelController::ReplaceLevelDatas(std::string_view csvContent, LevelParseLog* log, std::string* error) {
    auto parsed = EditUtils::CreateLevelDatas(csvContent, log, error);
    if (!parsed) return false;
    // Replacing the list frees the old records, so a pointer got earlier from GetCurrentLevelData
    // must not be kept across this call.
    levelDatas = std::move(*parsed);
    return true;
}

void LevelController::Start() {
    totalLevel = static_cast<int>(levelDatas.size());
    if (startLevel != -1) SetCurrentLevel(startLevel);
    // The stored level can only raise the record, and the record then becomes the current level:
    // with 7 stored as level and 12 as highest, play resumes at 12. A random replay therefore does
    // not set progress back.
    SaveHighestLevel(PPrefWrapper::GetInt(GameConstant::PPrefKey::Level, 1));
    SetCurrentLevel(PPrefWrapper::GetInt(GameConstant::PPrefKey::HighestLevel, 1));
    if (currentLevel < 1) {
        // Only a hand-edited save holds this; levels count from 1.
        engine::Log::Warning("Stored level {} is below 1; starting at level 1", currentLevel);
        SetCurrentLevel(1);
        SaveHighestLevel(1);
    }
    if (currentLevel > totalLevel) {
        if (showComingSoonPanel) showComingSoonPanel();
        return;
    }
    LoadCurrentLevel();
}

void LevelController::SetCurrentLevel(int value) {
    PPrefWrapper::SetInt(GameConstant::PPrefKey::Level, value);
    currentLevel = value;
    if (levelText) levelText(value);
}

void LevelController::SaveHighestLevel(int level) {
    if (level >= PPrefWrapper::GetInt(GameConstant::PPrefKey::HighestLevel, 1))
        PPrefWrapper::SetInt(GameConstant::PPrefKey::HighestLevel, level);
}

void LevelController::NextLevel() {
    if (isPlayRandomLevel) {
        auto level = GetRandomLevel();
        if (!level) return WarnNoRandomPool(totalLevel);
        SetCurrentLevel(*level);
        LoadCurrentLevel();
        return;
    }
    if (currentLevel >= totalLevel) return;
    const int next = currentLevel + 1;
    SetCurrentLevel(next);
    SaveHighestLevel(next);
    LoadCurrentLevel();
    // A listener may add listeners; call the ones registered before this advance.
    auto listeners = onNewLevel;
    for (auto& listener : listeners)
        if (listener) listener(next);
}

void LevelController::LoadCurrentLevel() {
    if (loadNewLevel) loadNewLevel();
}

const LevelData* LevelController::GetCurrentLevelData() const {
    if (currentLevel < 1 || currentLevel > static_cast<int>(levelDatas.size())) return nullptr;
    return &levelDatas[static_cast<size_t>(currentLevel - 1)];
}

bool LevelController::PlayARandomLevel() {
    auto level = GetRandomLevel();
    if (!level) {
        WarnNoRandomPool(totalLevel);
        return false;
    }
    isPlayRandomLevel = true;
    SetCurrentLevel(*level);
    LoadCurrentLevel();
    return true;
}

void LevelController::OnShowComingSoon() {
    // With 50 levels, calling this on the 50th stores 51, so a later Start with the same list
    // shows the coming-soon panel instead of loading.
    const int next = currentLevel + 1;
    SetCurrentLevel(next);
    SaveHighestLevel(next);
}

std::optional<int> LevelController::GetRandomLevel() {
    // With 12 levels the pool is 10 and 11; with 10 levels it stays empty.
    if (randomedLevel.empty())
        for (int level = kFirstRandomLevel; level < totalLevel; ++level) randomedLevel.push_back(level);
    if (randomedLevel.empty()) return std::nullopt;
    // Both bounds are inclusive, so an empty pool must have returned before size() - 1 is taken.
    std::uniform_int_distribution<size_t> pick(0, randomedLevel.size() - 1);
    const size_t index = pick(Utils::Random());
    const int level = randomedLevel[index];
    randomedLevel.erase(randomedLevel.begin() + static_cast<std::ptrdiff_t>(index));
    return level;
}
