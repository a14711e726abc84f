#pragma once
// Interface skeleton: drawn inside the interface (codex and skin previews); it animates with
// unscaled time, so slow motion and pause leave it running.

#include <string>
#include <string_view>

#include "engine/ui/UIElement.h"
#include "engine/skeleton/SkeletonInstance.h"

namespace engine {

class SkeletonGraphic : public UIElement {
public:
    explicit SkeletonGraphic(SkeletonDataPtr data = nullptr) : instance_(std::move(data)) {}

    // Replaces the data asset and re-initialises the skeleton.
    void SetSkeletonData(SkeletonDataPtr data) { instance_.SetData(std::move(data)); }
    void Initialize() { instance_.Initialize(); }

    const SkeletonData* Data() const { return instance_.Data(); }
    const SkeletonDataPtr& DataPtr() const { return instance_.DataPtr(); }
    Skeleton* GetSkeleton() { return instance_.GetSkeleton(); }
    AnimationState* GetState() { return instance_.GetState(); }
    SkeletonInstance& Instance() { return instance_; }
    const SkeletonInstance& Instance() const { return instance_; }

    const Animation* FindAnimation(std::string_view name) const { return Data() ? Data()->FindAnimation(name) : nullptr; }
    // Track 0, replacing the current animation; null (and nothing changes) when the name is unknown.
    const Animation* SetAnimation(std::string_view name, bool loop);
    bool SetSkin(std::string_view name);

    void Update() override;
    void LateUpdate() override;
    void DrawUI(RenderContext& ctx, const Affine2& toCanvas) override;

    // Canvas pixels per world unit of the rig: a kit character is about 0.8 units tall.
    float canvasScale = 150.f;

private:
    SkeletonInstance instance_;
};

}  // namespace engine
