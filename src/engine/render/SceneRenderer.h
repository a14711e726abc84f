#pragma once
// Draws the current scene: every active, enabled world Drawable through the main camera,
// sorted by (sortingLayer, sortingOrder, creation order), then the interface canvases.

#include "engine/Math.h"

namespace engine {

class DrawList;
class Renderer;

class SceneRenderer {
public:
    // Clear(ClearColor()), Build, Draw.
    static void Render(Renderer& renderer);
    // The colour the frame is cleared to: the main camera's background.
    static Color ClearColor();
    // This frame's list for `renderer` (its size and scale; text lines from its cache), after
    // its Clear. Drawables keep state from frame to frame (a still sprite becomes a cached
    // picture on its second frame), so a frame is built once and the same list drawn by each
    // renderer that should show it.
    static void Build(Renderer& renderer, DrawList& list);
};

}  // namespace engine
