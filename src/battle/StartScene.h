#pragma once
// The first scene of the game: sets the frame rate and opens the main menu.

#include "engine/Component.h"

class StartScene : public engine::Component {
public:
    static constexpr int kFrameRate = 60;
    void Start() override;
};
