#pragma once
// Pointer input. Platforms (and tools that tap "as a player would") push events; the engine
// hands them to the handlers at the start of the frame. Handlers are asked in priority order
// (interface first, world tap areas last); the one that takes a press owns it until release.

#include <functional>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    Vec2 screen;  // pixels in the game's logical resolution, origin top-left
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // Return true to take the press; Move/Up/Cancel then go to this handler only.
    virtual bool OnPointerDown(Vec2 screen) = 0;
    virtual void OnPointerMove(Vec2 /*screen*/) {}
    virtual void OnPointerUp(Vec2 /*screen*/) {}
    virtual void OnPointerCancel() {}
    // Whether the point is over something this handler would take (interface hit test).
    virtual bool HitTest(Vec2 /*screen*/) const { return false; }
};

class Input {
public:
    static void Push(PointerEvent e);
    static void Tap(Vec2 screen);  // a press and a release at the same point
    static void Dispatch();        // engine: once per frame
    static void AddHandler(PointerHandler* handler, int priority);  // lower runs first
    static void RemoveHandler(PointerHandler* handler);
    static Vec2 PointerPosition();
    static bool PointerHeld();
    // True when a handler of priority < worldPriority claims the point (the interface).
    static bool IsOverHandler(Vec2 screen, int belowPriority);
    static void Clear();

    static constexpr int kInterfacePriority = 0;
    static constexpr int kWorldPriority = 100;
};

}  // namespace engine
