/*
 * Turns the current scene into one draw list a frame: world drawables through the main camera,
 * then the interface on top in plain logical pixels. Render clears, builds and draws in that
 * order, and without a main camera only the interface is listed.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "engine/ui/UICanvas.h"

namespace engine {

void SceneRenderer::Render(Renderer& renderer) {
    // Shared by every call, so Render must not run on two threads at once.
    static DrawList list;
    renderer.Clear(ClearColor());
    Build(renderer, list);
    renderer.Draw(list);
    list.Clear();
}

Color SceneRenderer::ClearColor() {
    Camera* cam = Camera::Main();
    return cam ? cam->backgroundColor : Color::Hex(0x1B1630);
}

void SceneRenderer::Build(Renderer& renderer, DrawList& list) {
    list.Clear();
    Camera* cam = Camera::Main();
    // Laid out in logical pixels whatever the frame's size; the list scales to the frame.
    const Vec2 screen{float(renderer.Width()), float(renderer.Height())};
    list.SetOutputScale(renderer.FrameScale());
    list.SetCullRect({0, 0, screen.x, screen.y});

    if (cam) {
        std::vector<Drawable*> drawables;
        for (Drawable* d : Scene::Current().FindComponents<Drawable>())
            if (d->IsActiveAndEnabled() && !d->GetNode()->GetComponentInParent<UICanvas>()) drawables.push_back(d);
        // Stable, so drawables equal in layer and order keep the order they were found in.
        std::stable_sort(drawables.begin(), drawables.end(), [](const Drawable* a, const Drawable* b) {
            return a->sortingLayer != b->sortingLayer ? a->sortingLayer < b->sortingLayer : a->sortingOrder < b->sortingOrder;
        });
        // The camera borrows this renderer's logical size while its transform and scale are read,
        // and gets its own back before any drawable runs.
        Vec2 saved = cam->screenSize;
        cam->screenSize = screen;
        RenderContext ctx{list, &renderer, cam->WorldToScreen(), cam->PixelsPerUnit()};
        cam->screenSize = saved;
        for (Drawable* d : drawables) {
            list.BeginItem();
            d->Draw(ctx);
        }
    }
    RenderContext ui{list, &renderer, Affine2{}, 1.f};
    UI::Draw(ui, screen);
}

}  // namespace engine
