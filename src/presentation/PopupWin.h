#pragma once
// The win popup: a picture picked at random from winSprites, a title and a continue button.
// The battle's own win goes through the skin popup; this one is shown on request.

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Shape.h"

namespace engine {
class UIImage;
}

class PopupWin : public engine::Component {
public:
    // A picture: vector shapes drawn on the image, around its centre (pixels, y down).
    using Sprite = std::vector<engine::Shape>;

    engine::Ref<engine::UIImage> winImg;
    std::vector<Sprite> winSprites;
    std::function<void()> onContinue;

    void Show();
    void Hide();
    bool IsShown() const;
    // Index in winSprites of the picture shown last (-1 before the first Show).
    int ShownSprite() const { return shown; }

    static PopupWin* Build(engine::Node* canvas);
    // The three pictures the scene gives it: a cup, a crown and a star.
    static std::vector<Sprite> DefaultSprites();

private:
    int shown = -1;
};
