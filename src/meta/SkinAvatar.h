#pragma once
// One button of the skin list: the skin's portrait, the marker of the selected skin, a small
// padlock while the skin still needs a rewarded video, and a "new" tag on the skin a full win
// meter has just given.

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Shape.h"
#include "meta/SkinData.h"

namespace engine {
class UIImage;
}

class SkinAvatar : public engine::Component {
public:
    using SelectAction = std::function<void(const SkinData&)>;

    SkinData skinData;
    engine::Ref<engine::UIImage> avatarImg;
    engine::Ref<engine::Node> selected;
    engine::Ref<engine::Node> lockBadge;
    engine::Ref<engine::Node> newTag;

    void Load(const SkinData& data, SelectAction onSelect);
    void ShowSelected(bool show);
    void ShowLocked(bool locked);
    void ShowNew(bool fresh);
    bool IsMarkedNew() const;
    void OnButtonClick();

    // Portrait shapes (y up, about one unit across) as interface icon shapes `pixels` wide.
    static std::vector<engine::Shape> ToIcon(const std::vector<engine::Shape>& portrait, float pixels);

    static constexpr const char* kTemplate = "SkinAvatar";
    static constexpr float kSize = 96.f;
    static void RegisterTemplate();

private:
    SelectAction onSelectCallback;
};
