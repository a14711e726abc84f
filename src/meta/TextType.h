#pragma once
// Which label a typewriter writes to.

#include <cstdint>

enum class TextType : int32_t {
    TEXT_WORLD = 0,   // engine::TextLabel in the world
    TEXT_UI = 1,      // engine::UIText in the interface
    TEXT_LEGACY = 2,  // the basic interface text: engine::UIText as well
};
