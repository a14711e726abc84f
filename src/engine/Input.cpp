/*
 * Queues pointer, key and text events as they are pushed and delivers them to registered handlers
 * when Dispatch runs. Pointer events and keys have separate queues and separate handler lists
 * sorted by priority, all in one static State. A press is offered down the list until a handler
 * takes it, and that handler then gets the rest of the gesture. Nothing here locks, so pushing,
 * registering and dispatching belong on one thread.
 */
#include "engine/Input.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace engine {

namespace {
// The three kinds share one queue so that they keep the order in which they were pushed. KeyDown
// stands for everything from PushKey, releases included; key.down tells them apart.
struct TextEvent {
    enum Kind { KeyDown, Text, Composition } kind;
    KeyEvent key;
    std::string text;
    int cursor = 0;
};

// The handler pointers are not owned: a handler must be removed before it is destroyed.
struct State {
    std::deque<PointerEvent> queue;
    std::deque<TextEvent> keys;
    std::vector<std::pair<int, KeyHandler*>> keyHandlers;
    bool textWanted = false;
    Rect caret;
    std::vector<std::pair<int, PointerHandler*>> handlers;
    PointerHandler* owner = nullptr;  // took the current press
    // Follows the events as they are dispatched, not as they are pushed.
    Vec2 position;
    bool held = false;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void Input::Push(PointerEvent e) { S().queue.push_back(e); }

void Input::Tap(Vec2 screen) {
    Push({PointerEvent::Type::Down, screen});
    Push({PointerEvent::Type::Up, screen});
}

namespace {

void DispatchPointer(State& s) {
    while (!s.queue.empty()) {
        PointerEvent e = s.queue.front();
        // The event is taken off before any handler runs, so a handler may push more events or
        // call Clear. Those it pushes are handled by this same loop.
        s.queue.pop_front();
        s.position = e.screen;
        switch (e.type) {
            case PointerEvent::Type::Down: {
                s.held = true;
                s.owner = nullptr;
                auto handlers = s.handlers;  // a handler may unregister while handling
                for (auto& [priority, h] : handlers) {
                    if (h->OnPointerDown(e.screen)) {
                        s.owner = h;
                        break;
                    }
                }
                break;
            }
            case PointerEvent::Type::Move:
                // Without an owner a move only updates the position.
                if (s.owner) s.owner->OnPointerMove(e.screen);
                break;
            case PointerEvent::Type::Up:
                s.held = false;
                // The owner is cleared before the call, so the handler may unregister or start
                // something new from inside it.
                if (auto* h = std::exchange(s.owner, nullptr)) h->OnPointerUp(e.screen);
                break;
            case PointerEvent::Type::Cancel:
                s.held = false;
                if (auto* h = std::exchange(s.owner, nullptr)) h->OnPointerCancel();
                break;
        }
    }
}

void DispatchKeys(State& s) {
    while (!s.keys.empty()) {
        TextEvent e = std::move(s.keys.front());
        s.keys.pop_front();
        auto handlers = s.keyHandlers;  // a handler may unregister (or close a scene) while handling
        for (auto& [priority, h] : handlers) {
            // Skips a handler that an earlier one removed during this event. Only the pointer
            // value is compared, as the object may be gone. A handler added again under another
            // priority doesn't match either and waits for the next event.
            if (std::find(s.keyHandlers.begin(), s.keyHandlers.end(), std::make_pair(priority, h)) == s.keyHandlers.end())
                continue;
            bool used = e.kind == TextEvent::KeyDown ? h->OnKey(e.key)
                        : e.kind == TextEvent::Text ? h->OnText(e.text)
                                                    : h->OnComposition(e.text, e.cursor);
            if (used) break;
        }
    }
}

}  // namespace

void Input::Dispatch() {
    State& s = S();
    // A key may push pointer events (keyboard play taps a floor): they run this frame too.
    for (int round = 0; round < 4 && (!s.queue.empty() || !s.keys.empty()); ++round) {
        DispatchPointer(s);
        DispatchKeys(s);
    }
}

void Input::PushKey(KeyEvent e) { S().keys.push_back({TextEvent::KeyDown, e, {}, 0}); }
void Input::PushText(std::string utf8) { S().keys.push_back({TextEvent::Text, {}, std::move(utf8), 0}); }
void Input::PushComposition(std::string utf8, int cursor) {
    S().keys.push_back({TextEvent::Composition, {}, std::move(utf8), cursor});
}

void Input::AddKeyHandler(KeyHandler* handler, int priority) {
    // Removing first keeps one entry per handler, so adding it again just changes its priority.
    RemoveKeyHandler(handler);
    auto& hs = S().keyHandlers;
    hs.emplace_back(priority, handler);
    // The stable sort keeps handlers of equal priority in the order they were added.
    std::stable_sort(hs.begin(), hs.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

void Input::RemoveKeyHandler(KeyHandler* handler) {
    std::erase_if(S().keyHandlers, [handler](auto& p) { return p.second == handler; });
}

void Input::SetTextInputWanted(bool wanted, Rect caret) {
    S().textWanted = wanted;
    S().caret = caret;
}
bool Input::TextInputWanted() { return S().textWanted; }
Rect Input::TextInputCaret() { return S().caret; }

void Input::AddHandler(PointerHandler* handler, int priority) {
    // This also gives up a press the handler owns, so adding it again in mid-gesture ends its Move
    // and Up calls.
    RemoveHandler(handler);
    auto& hs = S().handlers;
    hs.emplace_back(priority, handler);
    std::stable_sort(hs.begin(), hs.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

void Input::RemoveHandler(PointerHandler* handler) {
    State& s = S();
    std::erase_if(s.handlers, [handler](auto& p) { return p.second == handler; });
    // Ownership ends without OnPointerCancel, and later events of the press can't reach a
    // destroyed handler.
    if (s.owner == handler) s.owner = nullptr;
}

size_t Input::HandlerCount() { return S().handlers.size() + S().keyHandlers.size(); }

Vec2 Input::PointerPosition() { return S().position; }

bool Input::IsOverHandler(Vec2 screen, int belowPriority) {
    // The comparison is strict: with handlers at 0 and 100, a limit of 100 asks only the first.
    for (auto& [priority, h] : S().handlers)
        if (priority < belowPriority && h->HitTest(screen)) return true;
    return false;
}

// Drops pending events and the current press without telling its owner. Handlers, the last
// position and the caret stay.
void Input::Clear() {
    State& s = S();
    s.queue.clear();
    s.keys.clear();
    s.owner = nullptr;
    s.held = false;
    s.textWanted = false;
}

}  // namespace engine
