/*
 * Looks up a phrase, fills in its parameters and pushes the result to the text component on the
 * same node, after each change made through a setter.
 */
#include "engine/ui/LocalizedText.h"

#include <fmt/args.h>

#include "engine/Localization.h"
#include "engine/Node.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIText.h"

namespace engine {

void LocalizedText::SetKey(std::string key) {
    phraseKey = std::move(key);
    Refresh();
}

void LocalizedText::SetParameter(size_t index, std::string value) {
    // Index 2 on an empty list makes three entries; {0} and {1} stay empty until set.
    if (parameters.size() <= index) parameters.resize(index + 1);
    parameters[index] = std::move(value);
    Refresh();
}

std::string LocalizedText::Text() const {
    if (parameters.empty()) return Localization::Get().Translate(phraseKey);
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    for (const std::string& p : parameters) args.push_back(p);
    return Localization::Get().FormatWith(phraseKey, args);
}

void LocalizedText::Refresh() {
    // Without a node there is no text to write to; OnEnable refreshes later.
    if (!GetNode()) return;
    if (auto* ui = GetComponent<UIText>()) ui->SetText(Text());
    else if (auto* world = GetComponent<TextLabel>()) world->SetText(Text());
}

}  // namespace engine
