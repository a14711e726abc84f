#pragma once
// What anything drawn in the world (or inside an interface element) implements.
//
// The scene renderer gathers every active, enabled Drawable of the current scene, sorts them by
// (sortingLayer, sortingOrder, creation order) and calls Draw with the main camera's context.
// Draw appends to ctx.list; it must not keep pointers to the context past the call.

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/Shape.h"

namespace engine {

class Node;
class Renderer;

// Named sorting layers, back to front. Any other int sorts between or beyond them.
namespace SortingLayer {
inline constexpr int Background = 0;
inline constexpr int Default = 1;
inline constexpr int Entity = 2;
inline constexpr int Effect = 3;
inline constexpr int Foreground = 4;
// "Background", "Default", "Entity", "Effect", "Foreground"; unknown names give Default.
int FromName(std::string_view name);
}  // namespace SortingLayer

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    Color color = Color(1, 1, 1, 1);
    Color outlineColor = Color::Hex(0x2B2140);
    float outlineWidth = 0;  // pixels
    bool bold = true;
};

struct RenderContext {
    DrawList& list;
    Renderer* renderer = nullptr;  // null: shapes only, text is skipped
    Affine2 view;                  // world (or canvas) units → logical pixels
    float pixelsPerUnit = 1.f;     // of `view`
    Color tint = Color(1, 1, 1, 1);
    bool yUp = true;               // world space: y up; interface space: y down

    void DrawShape(const Shape& shape, const Affine2& localToView, Color color = Color(1, 1, 1, 1)) const {
        AddShape(list, shape, view * localToView, color * tint, yUp);
    }
    // One line of text, `size` (the font's em size) in the units of localToView. `pivot` is
    // the point of the text box placed at the local origin, as seen on screen: (0, 0) its
    // top-left, (1, 1) its bottom-right, (0.5, 0.5) centred. Returns the box size in local units
    // (outline included).
    Vec2 DrawText(std::string_view text, float size, const TextStyle& style, const Affine2& localToView,
                  Vec2 pivot = {0.5f, 0.5f}) const;
    // Size the line would take, in local units (no drawing).
    Vec2 MeasureText(std::string_view text, float size, const TextStyle& style) const;
};

class Drawable : public Component {
public:
    virtual void Draw(RenderContext& ctx) = 0;
    void SetSortingLayer(std::string_view name) { sortingLayer = SortingLayer::FromName(name); }

    int sortingLayer = SortingLayer::Default;
    int sortingOrder = 0;
};

}  // namespace engine
