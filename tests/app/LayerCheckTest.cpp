// The include check catches every way a folder can reach above itself: a quoted or angled
// include, a path through "../", an include through a macro.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Each row becomes a scratch tree with one source file, and the script's exit status must agree
// with the row's verdict: zero for a tree it accepts, anything else for one it refuses.
TEST(LayerCheck, RefusesEveryFormOfAnUpwardInclude) {
    struct Row {
        const char* file;  // below the scratch tree
        const char* text;
        bool passes;
    };
    // The two accepted rows carry weight: a script that is not found, or that fails on every tree,
    // also exits nonzero and would satisfy all the refusals by itself.
    const Row rows[] = {
        {"src/level/A.cpp", "#include \"engine/Node.h\"\n#include <vector>\n#include <nlohmann/json.hpp>\n", true},
        {"src/world/A.cpp", "#include \"level/LevelData.h\"\n#  include \"presentation/Sound.h\"\n", true},
        {"src/level/A.cpp", "#include \"world/Floor.h\"\n", false},
        {"src/level/A.cpp", "#include <world/Floor.h>\n", false},
        {"src/level/A.cpp", "  #  include   <battle/Hud.h>\n", false},
        {"src/level/A.cpp", "#include \"../world/Floor.h\"\n", false},
        {"src/level/sub/A.h", "#include \"../../meta/Skin.h\"\n", false},
        {"src/level/A.cpp", "#define HEADER \"world/Floor.h\"\n#include HEADER\n", false},
        {"src/world/A.cpp", "#include \"tools/SimulateTool.h\"\n", false},
        {"src/engine/A.cpp", "#include \"foundation/Utils.h\"\n", false},
    };
    const std::string script = std::string(SS_SOURCE_ASSET_DIR) + "/../scripts/check-layers.sh";
    int n = 0;
    for (const Row& r : rows) {
        // The process id keeps parallel runs apart, and n gives each row a tree of its own.
        const fs::path root = fs::temp_directory_path() / ("ss-layers-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories((root / r.file).parent_path());
        fs::create_directories(root / "app");
        // The temporary stream closes at the end of this statement, so the whole text is written
        // out before the script reads it.
        std::ofstream(root / r.file) << r.text;
        const std::string command = "bash '" + script + "' '" + root.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status == 0, r.passes) << r.file << ":\n" << r.text;
        fs::remove_all(root);
    }
}
