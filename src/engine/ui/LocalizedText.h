#pragma once
// Puts the translation of a phrase key into the text on its node (a UIText or a world
// TextLabel), with {0}, {1}... filled from `parameters`, and again after every language change.

#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

class LocalizedText : public Component {
public:
    LocalizedText() = default;
    explicit LocalizedText(std::string key) : phraseKey(std::move(key)) {}

    std::string phraseKey;
    std::vector<std::string> parameters;

    void SetKey(std::string key);
    void SetParameter(size_t index, std::string value);
    // Writes the current translation into the node's text.
    void Refresh();
    // The text as it reads now.
    std::string Text() const;

    void OnEnable() override { Refresh(); }
};

}  // namespace engine
