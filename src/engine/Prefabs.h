#pragma once
// Templates: builder functions registered by name. A builder creates the template's node tree
// under the given parent and returns its root; each keeps its editor values in one place.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Node;

class Prefabs {
public:
    using Builder = std::function<Node*(Node* parent)>;
    static void Register(const std::string& name, Builder build);
    static bool Has(const std::string& name);
    // Null (and an error in the log) for an unknown name.
    static Node* Instantiate(const std::string& name, Node* parent = nullptr);
    static std::vector<std::string> Names();

private:
    static std::map<std::string, Builder>& Registry();
};

}  // namespace engine
