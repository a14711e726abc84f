/*
 * Hands the key back unchanged as the text to show.
 */
#include "meta/Phrase.h"

namespace Phrase {
std::string Get(const std::string& key) { return key; }
}  // namespace Phrase
