#pragma once
// The interface's event system: what the pointer is over, the selected object (the widget that
// has keyboard focus: an input field being typed in, a slider moved by the arrow keys), and the
// hit test of every interface element under a point.
//
// Pointer routing (UI.cpp): a press goes to the nearest UIPointerReceiver on the topmost hit
// element or its parents that takes presses; once the pointer moves kDragThreshold canvas
// pixels, the nearest receiver that takes drags (a scroll view, a slider) gets the drag and the
// press is cancelled, so dragging a list never clicks the button it started on.

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Node;
class UIElement;

// Pointer callbacks of an interface component; positions are canvas reference pixels.
class UIPointerReceiver {
public:
    virtual ~UIPointerReceiver() = default;
    virtual bool TakesPress() const { return false; }
    virtual bool TakesDrag() const { return false; }
    virtual void OnUIPointerDown(Vec2 /*canvas*/) {}
    virtual void OnUIPointerMove(Vec2 /*canvas*/) {}
    // `over`: released over the element that was pressed (a click).
    virtual void OnUIPointerUp(Vec2 /*canvas*/, bool /*over*/) {}
    virtual void OnUIPointerCancel() {}
    virtual void OnUIBeginDrag(Vec2 /*canvas*/) {}
    virtual void OnUIDrag(Vec2 /*canvas*/, Vec2 /*delta*/) {}
    virtual void OnUIEndDrag(Vec2 /*canvas*/) {}
};

// Keys for the selected object: true when it used the key.
class UIKeyReceiver {
public:
    virtual ~UIKeyReceiver() = default;
    virtual bool OnUIKey(const KeyEvent& /*key*/) { return false; }
    virtual bool OnUIText(const std::string& /*utf8*/) { return false; }
    virtual bool OnUIComposition(const std::string& /*utf8*/, int /*cursor*/) { return false; }
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};

class UIEventSystem {
public:
    static constexpr float kDragThreshold = 10.f;  // canvas pixels

    // Whether the pointer's current position is over an interface element that takes presses.
    static bool IsPointerOverGameObject();
    // Every raycast-target element under a screen point, topmost first.
    static std::vector<UIElement*> RaycastAll(Vec2 screen);

    // The selected object (keyboard focus); null when none or destroyed.
    static Node* SelectedObject();
    // Selecting a new object deselects the old one (OnDeselect/OnSelect of its key receivers).
    static void SetSelectedObject(Node* node);
    // Sends a key to the selected object's receivers; true when one used it.
    static bool SendKey(const KeyEvent& key);

    // Tests and scene changes.
    static void Reset();

private:
    static Ref<Node>& Selected();
};

}  // namespace engine
