#pragma once
// Fades the alpha of the interface image on its node to _startValue over _speed seconds and
// back, forever, from its first frame until the object is destroyed.

#include "presentation/BlinkAlpha.h"

class BlinkImage : public BlinkAlpha {
public:
    void Start() override;
};
