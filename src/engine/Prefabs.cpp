/*
 * Keeps builder functions in a map by name and runs the matching one to create a node tree under a
 * parent.
 */
#include "engine/Prefabs.h"

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

std::map<std::string, Prefabs::Builder>& Prefabs::Registry() {
    static std::map<std::string, Builder> registry;
    return registry;
}

// Registering a name again replaces its earlier builder.
void Prefabs::Register(const std::string& name, Builder build) { Registry()[name] = std::move(build); }

bool Prefabs::Has(const std::string& name) { return Registry().count(name) > 0; }

Node* Prefabs::Instantiate(const std::string& name, Node* parent) {
    auto it = Registry().find(name);
    // An empty builder counts as unknown, since calling an empty std::function throws.
    if (it == Registry().end() || !it->second) {
        Log::Error("No template named '{}'", name);
        return nullptr;
    }
    return it->second(parent);
}

std::vector<std::string> Prefabs::Names() {
    std::vector<std::string> names;
    for (auto& [n, b] : Registry()) names.push_back(n);
    return names;
}

}  // namespace engine
