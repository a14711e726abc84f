#pragma once
// Process-wide, string-keyed publish/subscribe. Listeners are (object, callback id) pairs;
// dispatch calls the newest registration first, so a callback may remove itself or add new
// listeners while a dispatch runs (those are not called by that dispatch).

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"

using EventArgs = std::vector<std::any>;
using EventCallback = std::function<void(const EventArgs&)>;

// One listener record: the registering object and its callback. Two records are equal when
// both the object and the callback key are the same (a callback is identified by its key, the
// stand-in for "the same method bound to the same object").
struct EventBatchStatic {
    const void* target = nullptr;
    std::string key;
    EventCallback _delegate;
    bool operator==(const EventBatchStatic& o) const { return target == o.target && key == o.key; }
};

class EventSystemServiceStatic {
public:
    static void AddListener(const void* obj, const std::string& eventName, const std::string& actionKey,
                            EventCallback action);
    static void RemoveListener(const void* obj, const std::string& eventName, const std::string& actionKey);
    static void DispatchAll(const std::string& eventName, const EventArgs& args);

    // Number of registrations under a name (tests and diagnostics).
    static size_t ListenerCount(const std::string& eventName);
    // Registrations under every name.
    static size_t TotalListenerCount();
    static bool HasList(const std::string& eventName);
    static void Clear();

private:
    static std::map<std::string, std::vector<EventBatchStatic>>& eventBatchStaticDict();
};
