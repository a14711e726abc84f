/*
 * Finds the folder that holds the game's data and builds file paths under it. The candidates are
 * tried in a fixed order, and nothing is cached, so each AssetPath call with a relative path
 * resolves the root again.
 */
#include "engine/Assets.h"

#include <cstdlib>
#include <system_error>

// Where the installed game finds its data, from the folder of its executable.
#ifndef SS_ASSETS_FROM_GAME
#define SS_ASSETS_FROM_GAME "../share/spire-siege"
#endif

namespace engine {

namespace {
// Reads Linux's link to the running executable; on failure the path is empty and the installed
// candidate is skipped.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}
}  // namespace

std::string AssetRoot::Describe() const {
    switch (origin) {
        case Origin::Environment: return "SPIRESIEGE_ASSETS";
        case Origin::Installed: return "the install location";
        case Origin::SourceTree: break;
    }
    return "the source tree";
}

AssetRoot ResolveAssetRoot() {
    // Taken without checking that the folder exists.
    if (const char* env = std::getenv("SPIRESIEGE_ASSETS"); env && *env)
        return {std::filesystem::path(env), AssetRoot::Origin::Environment};
    if (std::filesystem::path dir = ExecutableDir(); !dir.empty()) {
        // Normalised as text: /opt/game/bin gives /opt/game/share/spire-siege by default.
        std::filesystem::path installed = (dir / SS_ASSETS_FROM_GAME).lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_directory(installed, ec)) return {installed, AssetRoot::Origin::Installed};
    }
#ifdef SS_SOURCE_ASSET_DIR
    return {std::filesystem::path(SS_SOURCE_ASSET_DIR), AssetRoot::Origin::SourceTree};
#else
    // Relative, so it depends on the working directory.
    return {std::filesystem::path("assets"), AssetRoot::Origin::SourceTree};
#endif
}

std::filesystem::path AssetPath(const std::filesystem::path& relative) {
    if (relative.is_absolute()) return relative;
    return ResolveAssetRoot().path / relative;
}

}  // namespace engine
