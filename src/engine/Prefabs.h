#pragma once
// Templates: builder functions registered by name. A builder creates the template's node tree
// under the given parent and returns its root; each keeps its editor values in one place.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

class Prefabs {
public:
    using Builder = std::function<Node*(Node* parent)>;
    static void Register(const std::string& name, Builder build);
    static bool Has(const std::string& name);
    // Null (and an error in the log) for an unknown name.
    static Node* Instantiate(const std::string& name, Node* parent = nullptr);
    static std::vector<std::string> Names();
    // Instantiates `name` and returns its T. A copy without one is logged (`what` names the
    // class) and destroyed at once; null then, as for an unknown name.
    template <class T>
    static T* InstantiateWith(const std::string& name, Node* parent, const char* what) {
        Node* node = Instantiate(name, parent);
        if (!node) return nullptr;
        if (T* component = node->GetComponent<T>()) return component;
        Log::Error("Template '{}' carries no {}", name, what);
        Node::DestroyImmediate(node);
        return nullptr;
    }

private:
    static std::map<std::string, Builder>& Registry();
};

}  // namespace engine
