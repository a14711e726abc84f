/*
 * Keeps one running battle reachable from world code: the raw context pointer is handed out only
 * while its owner component still exists.
 */
#include "world/BattleContext.h"

#include "engine/Engine.h"

namespace {
engine::Ref<engine::Component> g_owner;
BattleContext* g_context = nullptr;
const engine::ResetHook kForgetContext("BattleContext", [] {
    g_owner = nullptr;
    g_context = nullptr;
});
}  // namespace

BattleContext* BattleContext::Current() { return g_owner.Get() ? g_context : nullptr; }

void BattleContext::Register(engine::Component* owner, BattleContext* context) {
    g_owner = owner;
    g_context = owner ? context : nullptr;
}

void BattleContext::Unregister(const BattleContext* context) {
    // A late call from an old context must not clear the registration of a newer one.
    if (g_context != context) return;
    g_owner = nullptr;
    g_context = nullptr;
}
