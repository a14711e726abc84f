#pragma once
// The last frame a window drew, kept so that a frame identical to it (same clear colour, same
// draw list, no text texture made or dropped since) is neither filled nor uploaded again: an
// idle menu then costs the building of its draw list and nothing more.
//
//   if (memo.Same(clear, list, textGeneration)) return;   // the pixels already show it
//   ... draw ...

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class FrameMemo {
public:
    // True when this frame equals the remembered one; otherwise it becomes the remembered one.
    bool Same(Color clear, const DrawList& list, uint64_t textGeneration);
    // The next frame is drawn whatever it holds (the pixels were lost or changed behind our back).
    void Forget() { valid_ = false; }

private:
    bool valid_ = false;
    Color clear_;
    uint64_t textGeneration_ = 0;
    std::vector<DrawList::Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawList::Batch> batches_;
    std::vector<DrawList::Ring> rings_;
};

}  // namespace engine
