/*
 * Fetches a level sheet, parses it and swaps it into the running battle. Reload picks the source,
 * reading a local file on the spot or downloading with callbacks, and both ways end in Apply,
 * which replaces the shared level list and restarts the battle. Read, download and parse failures
 * go to Log, and no restart follows them.
 */
#include "battle/DesignSheet.h"

#include <algorithm>

#include "battle/CheatController.h"
#include "battle/GameController.h"
#include "battle/LogCanvas.h"
#include "battle/MainMenuScene.h"
#include "engine/Node.h"
#include "level/LevelController.h"
#include "level/SheetFile.h"

namespace DesignSheet {

void Log(const std::string& line) {
    if (auto* log = LogCanvas::Instance()) log->ShowLog(line);
}

bool Apply(GameController& controller, const std::string& csvContent) {
    std::string error;
    LevelParseLog* sink = MainMenuScene::isDesigningLevel ? LogCanvas::Instance() : nullptr;
    if (!LevelController::ReplaceLevelDatas(csvContent, sink, &error)) {
        Log(kParseFailed + error);
        return false;
    }
    if (LevelController* lc = LevelController::Instance()) {
        // The total must match the new list before the clamp: on level 15 with 12 levels left, the
        // current level becomes 12, and max gives 1 for an empty list.
        lc->totalLevel = static_cast<int>(LevelController::levelDatas.size());
        // A shorter sheet must not leave the battle on a level that no longer exists.
        if (lc->CurrentLevel() > lc->totalLevel) lc->SetCurrentLevel(std::max(1, lc->totalLevel));
    }
    controller.Restart();
    return true;
}

void Reload(GameController& controller) {
    if (engine::Node* busy = controller.loading.Get()) busy->SetActive(true);
    // The callbacks hold a Ref instead of the parameter, because a download may end after the
    // controller is gone.
    engine::Ref<GameController> self(&controller);
    auto done = [self] {
        if (GameController* gc = self.Get())
            if (engine::Node* busy = gc->loading.Get()) busy->SetActive(false);
    };
    const std::filesystem::path local = CheatController::LocalSheet();
    if (!local.empty()) {
        std::string text, error;
        bool read = SheetFile::Read(local, text, error);
        done();
        if (!read) Log(error);
        else Apply(controller, text);
        return;
    }
    MainMenuScene::DownloadDesignSheet(
        [self, done](const std::string& text) {
            done();
            if (GameController* gc = self.Get()) Apply(*gc, text);
        },
        [done] {
            done();
            Log(kDownloadFailed);
        });
}

}  // namespace DesignSheet
