/*
 * Feeds the shipped sheet and tutorial level into the game: LoadShippedLevels parses the sheet
 * into the shared level list, while RegisterShippedScenes hands the scenes functions that read the
 * files.
 */
#include "tools/ShippedGame.h"

#include "battle/SceneFlow.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "level/LevelController.h"
#include "level/SheetFile.h"

std::string ShippedSheetPath() { return engine::AssetPath("levels/ExcelLevelDesign.csv").string(); }

std::string ReadSheetText(const std::string& path) {
    std::string text, error;
    if (!SheetFile::Read(path, text, error)) {
        engine::Log::Error("{}", error);
        return {};
    }
    return text;
}

bool LoadShippedLevels() {
    std::string text;
    std::string error;
    if (!SheetFile::Read(ShippedSheetPath(), text, error)) {
        engine::Log::Error("{}", error);
        return false;
    }
    if (!LevelController::ReplaceLevelDatas(text, nullptr, &error)) {
        engine::Log::Error("The level sheet {} does not parse: {}", ShippedSheetPath(), error);
        return false;
    }
    return true;
}

void RegisterShippedScenes() {
    SceneFlowOptions flow;
    // The files are read whenever a scene calls these functions, not at registration; a failed
    // read is logged and gives an empty text.
    flow.readLevelSheet = [] { return ReadSheetText(ShippedSheetPath()); };
    flow.readTutorialLevel = [] { return ReadSheetText(engine::AssetPath("levels/Tutorial.csv").string()); };
    RegisterGameScenes(flow);
}
