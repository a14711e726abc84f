#pragma once
// The text of a phrase key in the current language (the key itself when it has none).
// Every text the skin popup, the codex and the captives show goes through here.

#include <string>

namespace Phrase {
std::string Get(const std::string& key);
}
