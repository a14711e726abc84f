#pragma once
// The game's own rating pre-popup: a question, a yes button (the store review) and a later
// button that only closes it.

#include <functional>

#include "engine/Node.h"

namespace PopupAskRating {

// Builds it, hidden, under an interface canvas node; `onYes` is the yes button's action.
engine::Node* Build(engine::Node* canvas, std::function<void()> onYes);

}  // namespace PopupAskRating
