#pragma once
// A preference holding a compact JSON array (of texts or of integers), for the game's "shown
// once" records. A stored value that is not such an array reads as empty, with one warning,
// and the next write replaces it with a sound one.

#include <string>
#include <vector>

namespace StoredList {

std::vector<std::string> Texts(const std::string& key);
void SetTexts(const std::string& key, const std::vector<std::string>& values);
std::vector<int> Numbers(const std::string& key);
void SetNumbers(const std::string& key, const std::vector<int>& values);

}  // namespace StoredList
