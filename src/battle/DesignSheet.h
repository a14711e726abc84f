#pragma once
// Design mode's reload: the sheet comes from the local file when one is set, else from the
// cloud export (MainMenuScene::DownloadDesignSheet); it is parsed with the game's parser, and
// only a sheet that parses replaces the level list. Errors go to the on-screen log. A reload
// reads and parses on a worker thread (a 16 MB sheet would freeze the window) and swaps the
// list in on the main thread.

#include <string>

class GameController;

namespace DesignSheet {

inline constexpr const char* kDownloadFailed = "Can't get file design from google drive";
inline constexpr const char* kParseFailed = "Parse design error, please check file design\n";
inline constexpr const char* kReloadRunning = "A reload is already running; wait for it";

// GameController::OnReloadDesignButtonClick.
void Reload(GameController& controller);
// A sheet's text arrived: parse it here, replace the level list and restart the level, or log
// why not. True when the sheet was applied.
bool Apply(GameController& controller, const std::string& csvContent);
// A line on the design log (nothing when there is no log).
void Log(const std::string& line);

}  // namespace DesignSheet
