#pragma once
// Fades the alpha of the interface text on its node to _startValue over _speed seconds and
// back, forever, from its first frame until the object is destroyed.

#include "presentation/BlinkAlpha.h"

class BlinkText : public BlinkAlpha {
public:
    void Start() override;
};
