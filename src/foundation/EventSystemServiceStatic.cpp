/*
 * Keeps listener records in one map from event name to list and calls them by name. AddListener
 * appends a record, RemoveListener erases it by object and key, and DispatchAll runs the callbacks
 * under a name. Object pointers are only compared here, never followed, so a destroyed object's
 * records stay callable until they are removed or Clear runs.
 */
#include "foundation/EventSystemServiceStatic.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {
// Listeners are kept by their objects' addresses: none may outlive the game that made it.
const engine::ResetHook kForgetListeners("EventSystemServiceStatic", [] { EventSystemServiceStatic::Clear(); });
}  // namespace

std::map<std::string, std::vector<EventBatchStatic>>& EventSystemServiceStatic::eventBatchStaticDict() {
    // Built on first use, so it exists even for a caller that runs during static initialisation.
    static std::map<std::string, std::vector<EventBatchStatic>> dict;
    return dict;
}

void EventSystemServiceStatic::AddListener(const void* obj, const std::string& eventName, const std::string& actionKey,
                                           EventCallback action) {
    EventBatchStatic record{obj, actionKey, std::move(action)};
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    if (it == dict.end()) {
        dict[eventName].push_back(std::move(record));
        return;
    }
    auto& list = it->second;
    // Equality ignores the callback itself: a second one under the same object and key is refused
    // and the first stays.
    if (std::find(list.begin(), list.end(), record) != list.end()) {
        engine::Log::Error("Duplicate Add found event name {}", eventName);
        return;
    }
    list.push_back(std::move(record));
}

void EventSystemServiceStatic::RemoveListener(const void* obj, const std::string& eventName, const std::string& actionKey) {
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    if (it == dict.end()) return;
    auto& list = it->second;
    auto rec = std::find_if(list.begin(), list.end(),
                            [&](const EventBatchStatic& r) { return r.target == obj && r.key == actionKey; });
    // The emptied list stays in the map, so HasList remains true while ListenerCount gives 0.
    if (rec != list.end()) list.erase(rec);
}

void EventSystemServiceStatic::DispatchAll(const std::string& eventName, const EventArgs& args) {
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    if (it == dict.end()) return;
    // Walk a snapshot from the newest record back. A record removed meanwhile is skipped:
    // it is looked up again before its call.
    std::vector<EventBatchStatic> snapshot = it->second;
    for (size_t i = snapshot.size(); i-- > 0;) {
        const EventBatchStatic& rec = snapshot[i];
        // Looked up anew each round because a callback may change the map. If one called Clear,
        // this puts back an empty list and the remaining records are skipped.
        auto& live = dict[eventName];
        if (std::find(live.begin(), live.end(), rec) == live.end()) continue;
        // Calling an empty std::function would throw, so a record without a callback is passed
        // over.
        if (rec._delegate) rec._delegate(args);
    }
}

size_t EventSystemServiceStatic::ListenerCount(const std::string& eventName) {
    auto& dict = eventBatchStaticDict();
    auto it = dict.find(eventName);
    return it == dict.end() ? 0 : it->second.size();
}

size_t EventSystemServiceStatic::TotalListenerCount() {
    size_t n = 0;
    for (auto& [name, list] : eventBatchStaticDict()) n += list.size();
    return n;
}

bool EventSystemServiceStatic::HasList(const std::string& eventName) {
    return eventBatchStaticDict().count(eventName) > 0;
}

void EventSystemServiceStatic::Clear() { eventBatchStaticDict().clear(); }
