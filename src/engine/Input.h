#pragma once
// Pointer input. Platforms (and tools that tap "as a player would") push events; the engine
// hands them to the handlers at the start of the frame. Handlers are asked in priority order
// (interface first, world tap areas last); the one that takes a press owns it until release.

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    Vec2 screen;  // pixels in the game's logical resolution, origin top-left
};

enum class Key {
    Unknown,
    Escape, Enter, Space, Tab, Backspace, Delete,
    Left, Right, Up, Down, Home, End,
    F11,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
    bool repeat = false;  // held down, sent again by the system
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

// Keys and typed text; handlers are asked in priority order until one uses the event.
class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    virtual bool OnKey(const KeyEvent& key) = 0;
    // Committed text (UTF-8), from the keyboard or an input method.
    virtual bool OnText(const std::string& /*utf8*/) { return false; }
    // Text an input method is still composing (shown, not yet committed); empty ends it.
    virtual bool OnComposition(const std::string& /*utf8*/, int /*cursor*/) { return false; }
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
    // True when a handler of priority < worldPriority claims the point (the interface).
    static bool IsOverHandler(Vec2 screen, int belowPriority);
    static void Clear();
    // Pointer and key handlers registered (diagnostics: a long session keeps it flat).
    static size_t HandlerCount();

    // Keys and text, dispatched after the pointer events of the frame.
    static void PushKey(KeyEvent e);
    static void PushText(std::string utf8);
    static void PushComposition(std::string utf8, int cursor);
    static void AddKeyHandler(KeyHandler* handler, int priority);  // lower runs first
    static void RemoveKeyHandler(KeyHandler* handler);

    // An input field asks the platform for text input (the on-screen keyboard or the input
    // method's window near `caret`, canvas pixels); the platform polls these.
    static void SetTextInputWanted(bool wanted, Rect caret = {});
    static bool TextInputWanted();
    static Rect TextInputCaret();

    static constexpr int kInterfacePriority = 0;
    static constexpr int kWorldPriority = 100;
};

}  // namespace engine
