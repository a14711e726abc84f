#pragma once
// The interface as a whole: drawing every canvas after the world, the hit test, the pointer
// handler at Input::kInterfacePriority and the key handler that feeds the selected object.
//
// A press over any raycast-target element belongs to the interface and never reaches the world
// tap areas; it goes to the nearest UIPointerReceiver (a button, a slider...) on that element
// or its parents (see UIEventSystem.h for drags).

#include <vector>

#include "engine/Math.h"

namespace engine {

class Component;
class Node;
class Renderer;
class UIElement;
struct RenderContext;

class UI {
public:
    // The game's "is the pointer over the interface": the current pointer position over a
    // raycast-target element of an active canvas.
    static bool IsPointerOverUI();
    static bool IsOverUI(Vec2 screen);
    // The topmost raycast-target element under a screen point, or null.
    static UIElement* Raycast(Vec2 screen);
    // Every raycast-target element under a screen point, topmost first.
    static std::vector<UIElement*> RaycastAll(Vec2 screen);
    // Every interface node that draws, back to front (a later node is drawn over an earlier one).
    static std::vector<Node*> DrawnNodes();
    // The component that holds the pointer's current press (a button, a slider...), or null.
    static Component* PressOwner();
    // Screen (logical pixels) → canvas reference pixels for a screen of that size.
    static Vec2 ScreenToCanvas(Vec2 screen, Vec2 screenSize = {540.f, 960.f});
    static Vec2 CanvasToScreen(Vec2 canvas, Vec2 screenSize = {540.f, 960.f});

    // Applies every layout group of the scene (children placed, content sizes fitted). Drawing
    // does it each frame; call it before reading positions that a layout decides.
    static void RefreshLayout();

    // Draws all canvases; `ctx.view` is replaced by the canvas → screen map.
    static void Draw(RenderContext& ctx, Vec2 screenSize);
    // Registers the pointer and key handlers (done when a canvas is enabled).
    static void EnsureHandler();
};

}  // namespace engine
