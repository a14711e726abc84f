#pragma once
// Draws the current scene: every active, enabled world Drawable through the main camera,
// sorted by (sortingLayer, sortingOrder, creation order), then the interface canvases.

namespace engine {

class Renderer;

class SceneRenderer {
public:
    static void Render(Renderer& renderer);
};

}  // namespace engine
