// Every test process, and every game it starts, keeps its settings in a scratch data directory
// of its own: no test reads or writes the player's saves, and parallel tests never share a lock.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
struct ScratchDataDir {
    std::filesystem::path dir;
    ScratchDataDir() {
        dir = std::filesystem::temp_directory_path() / ("ss-test-data-" + std::to_string(::getpid()));
        setenv("SPIRESIEGE_DATA_DIR", dir.c_str(), 1);
    }
    ~ScratchDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
} g_scratchDataDir;
}  // namespace
