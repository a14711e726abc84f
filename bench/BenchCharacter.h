#pragma once
// The 30 shapes of one bench character (a shadow and 29 circles, rounded boxes and capsules),
// shared by the renderer's frame benches and the packaged rasteriser drawing the same scene.

#include <cmath>
#include <vector>

#include "engine/render/Shape.h"

inline std::vector<engine::Shape> CharacterShapes() {
    using engine::Color;
    using engine::Shape;
    using engine::Vec2;
    std::vector<Shape> s;
    s.push_back(Shape::Shadow({0, -0.05f}, {0.7f, 0.18f}, 6));
    for (int i = 0; i < 29; ++i) {
        float a = float(i) * 0.7f;
        Vec2 at{0.25f * std::cos(a), 0.2f + 0.02f * float(i)};
        switch (i % 3) {
            case 0: s.push_back(Shape::Circle(at, 0.08f, Color::Hex(0x3A7BD5)).WithOutline(2)); break;
            case 1: s.push_back(Shape::RoundedRect(at, {0.16f, 0.2f}, 0.05f, Color::Hex(0xF2C14E)).WithGradient(Color::Hex(0xC98A1B))); break;
            default: s.push_back(Shape::Capsule(at, at + Vec2{0.12f, 0.1f}, 0.05f, Color::Hex(0xE8E8E8)).WithOutline(2)); break;
        }
    }
    return s;
}
