#pragma once
// The install-attribution service. A desktop has no store install referrer: connecting needs
// the attribution API key (a setting) and marks the manager connected.

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class AttributionManager : public engine::Component {
public:
    static constexpr const char* CLASS_TAG = "[AttributionManager] ";

    static AttributionManager* instance() { return instance_.Get(); }
    static inline bool isIntialized = false;

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    void AttributionConnect();
    void Initialize() { AttributionConnect(); }

private:
    static inline engine::Ref<AttributionManager> instance_;
};
