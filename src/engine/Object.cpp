/*
 * Hands each Object a slot and generation when it is constructed and retires the pair when it is
 * destroyed, so a handle that outlives its object resolves to null. Both tables are function-local
 * statics, created on first use, so objects built during static initialisation can register too.
 */
#include "engine/Object.h"

#include <cassert>

namespace engine {

std::vector<ObjectRegistry::Entry>& ObjectRegistry::Entries() {
    static std::vector<Entry> entries(1);  // slot 0 is never used
    return entries;
}

std::vector<uint32_t>& ObjectRegistry::FreeSlots() {
    static std::vector<uint32_t> slots;
    return slots;
}

ObjectRegistry::Id ObjectRegistry::Register(Object* object) {
    auto& entries = Entries();
    auto& free = FreeSlots();
    uint32_t slot;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries.size());
        entries.push_back({});
    }
    entries[slot].object = object;
    return {slot, entries[slot].generation};
}

void ObjectRegistry::Unregister(Id id) {
    auto& entries = Entries();
    if (id.slot == 0 || id.slot >= entries.size()) return;
    Entry& e = entries[id.slot];
    if (e.generation != id.generation) return;
    e.object = nullptr;
    // The bump makes outstanding handles stale before the slot is reused: {3, 1} stops matching
    // once slot 3 holds 2. Zero is skipped on wrap-around because it marks the null handle.
    if (++e.generation == 0) e.generation = 1;
    FreeSlots().push_back(id.slot);
}

Object* ObjectRegistry::Resolve(Id id) {
    if (id.generation == 0) return nullptr;
    auto& entries = Entries();
    if (id.slot >= entries.size()) return nullptr;
    const Entry& e = entries[id.slot];
    return e.generation == id.generation ? e.object : nullptr;
}

size_t ObjectRegistry::LiveCount() {
    // Five entries with one free slot give 5 - 1 - 1 = 3 live objects.
    return Entries().size() - 1 - FreeSlots().size();
}

Object::Object() : id_(ObjectRegistry::Register(this)) {}

Object::~Object() { ObjectRegistry::Unregister(id_); }

}  // namespace engine
