#pragma once
// SIGTERM and SIGINT ask the game to quit the way closing its window does: the frame loop ends
// after the current frame and the game shuts down normally. SDL's own handlers are switched
// off (they turn a signal into an event only a window ever reads, so a headless run never
// ended). A second signal while quitting ends the process at once.
//
//   InstallQuitSignals();                     // in main, before SDL starts
//   if (QuitSignal() != 0) Engine::Get().Quit();  // the platforms check it every frame

namespace engine {

void InstallQuitSignals();
// The signal that asked to quit, or 0.
int QuitSignal();

}  // namespace engine
