// spiresiege: the game and its tools.
#include <CLI/CLI.hpp>

#include <iostream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"

int main(int argc, char** argv) {
    CLI::App app{"Spire Siege: conquer tower after tower"};
    std::string dataDir;
    bool headless = false;
    int frames = 0;
    app.add_option("--data-dir", dataDir, "Where settings and saves live");
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--frames", frames, "Headless: number of frames to run");
    CLI11_PARSE(app, argc, argv);

    engine::PreferenceStore::Get().Open(dataDir.empty() ? engine::DefaultDataDir() : std::filesystem::path(dataDir));
    auto& eng = engine::Engine::Get();
    eng.RunFrames(frames > 0 ? frames : 60);
    std::cout << "frames " << engine::Time::frameCount << " time " << engine::Time::time << "\n";
    return 0;
}
