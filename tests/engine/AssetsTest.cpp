/*
 * Checks where the engine looks for its assets: the environment variable wins when it names a
 * directory, and otherwise the source tree is used. AssetsEnv changes the variable for one case
 * and restores it on leaving the scope, so the cases do not affect each other.
 */
#include "engine/Assets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {
// Sets or clears SPIRESIEGE_ASSETS for one test and puts the old value back.
class AssetsEnv {
public:
    explicit AssetsEnv(const char* value) {
        // Copied into a string at once, because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("SPIRESIEGE_ASSETS")) saved_ = old;
        if (value) setenv("SPIRESIEGE_ASSETS", value, 1);
        else unsetenv("SPIRESIEGE_ASSETS");
    }
    ~AssetsEnv() {
        if (saved_) setenv("SPIRESIEGE_ASSETS", saved_->c_str(), 1);
        else unsetenv("SPIRESIEGE_ASSETS");
    }

private:
    std::optional<std::string> saved_;
};
}  // namespace

TEST(Assets, OneRootForEveryAsset) {
    struct Case {
        const char* env;
        engine::AssetRoot::Origin origin;
        std::string root;
    } cases[] = {
        {"/opt/ss-assets", engine::AssetRoot::Origin::Environment, "/opt/ss-assets"},
        // The test binary is not installed: no share/spire-siege beside it.
        {"", engine::AssetRoot::Origin::SourceTree, SS_SOURCE_ASSET_DIR},
        {nullptr, engine::AssetRoot::Origin::SourceTree, SS_SOURCE_ASSET_DIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        // Has to be set before the root is resolved, and it lasts until the end of this pass.
        AssetsEnv env(c.env);
        engine::AssetRoot root = engine::ResolveAssetRoot();
        EXPECT_EQ(root.origin, c.origin);
        EXPECT_EQ(root.path, c.root);
        EXPECT_EQ(engine::AssetPath("skeletons/humanoid.json"), root.path / "skeletons/humanoid.json");
        EXPECT_EQ(engine::AssetPath("/abs/x.json"), "/abs/x.json");
    }
}
