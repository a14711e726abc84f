#pragma once
// Where the shipped data (levels, skeletons, and any other folder under assets/) is read from.
// One answer for the whole game:
//   1. $SPIRESIEGE_ASSETS, when set and not empty;
//   2. ../share/spire-siege next to the executable (an installed game), when that folder exists;
//   3. the source tree's assets/ folder (a build that has not been installed).

#include <filesystem>
#include <string>

namespace engine {

struct AssetRoot {
    enum class Origin { Environment, Installed, SourceTree };
    std::filesystem::path path;
    Origin origin = Origin::SourceTree;
    // "SPIRESIEGE_ASSETS", "the install location" or "the source tree", for messages.
    std::string Describe() const;
};

// Resolves the asset root now (the environment is read on every call).
AssetRoot ResolveAssetRoot();
// A file under the asset root, e.g. AssetPath("levels/ExcelLevelDesign.csv"). An absolute path
// is returned unchanged.
std::filesystem::path AssetPath(const std::filesystem::path& relative);

}  // namespace engine
