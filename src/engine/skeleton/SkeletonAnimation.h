#pragma once
// World skeleton: a component that animates with scaled time (slow motion slows it, a time
// scale of 0 freezes it) and draws in the world at its node's transform.

#include <string>
#include <string_view>

#include "engine/render/Drawable.h"
#include "engine/skeleton/SkeletonInstance.h"

namespace engine {

class SkeletonAnimation : public Drawable {
public:
    explicit SkeletonAnimation(SkeletonDataPtr data = nullptr) : instance_(std::move(data)) {
        sortingLayer = SortingLayer::Entity;
    }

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
    void Draw(RenderContext& ctx) override;

private:
    SkeletonInstance instance_;
};

}  // namespace engine
