/*
 * Checks that the files a run depends on exist and that both skeleton rigs load, and returns the
 * first problem found as one printable line. The level sheet and tutorial are looked at only on
 * request, since a caller may bring its own sheet.
 */
#include "tools/RequiredAssets.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "engine/Assets.h"
#include "engine/skeleton/SkeletonData.h"
#include "presentation/art/CharacterKit.h"

namespace {

// Adds the resolved asset folder and how it was chosen, so the line shows where the search went
// wrong.
std::string Problem(const std::string& what) {
    const engine::AssetRoot root = engine::ResolveAssetRoot();
    return fmt::format("{0}; assets are read from {1} ({2}): set SPIRESIEGE_ASSETS to the folder that holds "
                       "levels/ and skeletons/",
                       what, root.path.string(), root.Describe());
}

}  // namespace

std::optional<std::string> MissingRequiredAsset(bool withLevelSheet) {
    if (withLevelSheet) {
        const std::filesystem::path sheet = engine::AssetPath("levels/ExcelLevelDesign.csv");
        std::error_code ec;
        // With the error code overload, a path that cannot be examined counts as missing instead
        // of throwing.
        if (!std::filesystem::is_regular_file(sheet, ec))
            return Problem(fmt::format("the level sheet {0} is missing", sheet.string()));
        // A first start plays the tutorial's level before any level of the sheet.
        const std::filesystem::path tutorial = engine::AssetPath("levels/Tutorial.csv");
        if (!std::filesystem::is_regular_file(tutorial, ec))
            return Problem(fmt::format("the tutorial level {0} is missing", tutorial.string()));
    }
    for (const char* rig : {CharacterKit::kHumanoidRig, CharacterKit::kItemRig}) {
        const std::filesystem::path path = engine::AssetPath(rig);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return Problem(fmt::format("the skeleton {0} is missing", path.string()));
        // Loading now also fills the cache every character reads from.
        auto loaded = engine::SkeletonLoader::Load(rig);
        // A file that exists can still fail to load; the loader's own error is passed on.
        if (!loaded.data) return Problem(fmt::format("the skeleton {0} cannot be used: {1}", path.string(), loaded.error));
    }
    return std::nullopt;
}
