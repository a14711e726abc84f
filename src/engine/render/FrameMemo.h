#pragma once
// The last frame a window drew, kept so that the next one costs only what changed: a frame
// identical to it (same clear colour, same draw list, no text texture made or dropped since) is
// neither filled nor uploaded again, and a frame where only some drawables changed is redrawn
// inside the rectangles those covered, last frame and this one, and nowhere else.
//
//   switch (memo.Compare(clear, list, textGeneration, width, height, rects)) {
//       case FrameMemo::Change::Same: return;           // the pixels already show it
//       case FrameMemo::Change::Some: ... redraw inside `rects` ...
//       case FrameMemo::Change::All:  ... draw everything ...
//   }
//
// Drawables are told apart by the list's items (DrawList::BeginItem). Item k of this frame is
// compared with item k of the last; when the count differs the whole frame is drawn. A pixel
// outside every rectangle is covered by the same unchanged items in the same order as last
// frame, so a whole redraw would give it the value it already has. Geometry with an SDL texture
// is drawn by SDL, which knows no rectangles: such a batch that reaches into a rectangle makes
// the rectangles grow until they hold all of it. Text lines drawn by our own fill
// (DrawList::AddImageQuad) are clipped like the rest.

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

// Pixels [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    int64_t Area() const { return Empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
    bool Intersects(const PixelRect& o) const {
        return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool Contains(const PixelRect& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
};

// The pixels a batch's triangles can touch in a width×height frame (the whole frame when a
// vertex is not a number).
PixelRect BatchBounds(const DrawList& list, const DrawList::Batch& batch, int width, int height);

class FrameMemo {
public:
    enum class Change { Same, Some, All };
    // Past this share of the frame in rectangles, drawing it all is as cheap.
    static constexpr double kWholeShare = 0.6;
    static constexpr size_t kMaxRects = 16;

    // How this frame differs from the remembered one (Some: only inside `rects`, which it
    // fills); this frame becomes the remembered one. With `below` (a frame kept in two layers,
    // the first `layerItems` items and the rest): `below` gets, inside `rects`, the
    // rectangles where items before `layerItems` changed.
    Change Compare(Color clear, const DrawList& list, uint64_t textGeneration, int width, int height,
                   std::vector<PixelRect>& rects, size_t layerItems = 0, std::vector<PixelRect>* below = nullptr);
    // Of the last Compare that found a change among the items: the first and the last item
    // that changed (items as SpansOf counts them: geometry before the first BeginItem is one).
    size_t FirstChanged() const { return firstChanged_; }
    size_t LastChanged() const { return lastChanged_; }
    // Items of the remembered frame, and the index where item `k` starts (the end of the
    // indices for k past the last).
    size_t Items() const { return spans_.size(); }
    uint32_t ItemStart(size_t k) const { return k < spans_.size() ? spans_[k].firstIndex : endIndex_; }
    // True when this frame equals the remembered one; otherwise it becomes the remembered one.
    bool Same(Color clear, const DrawList& list, uint64_t textGeneration);
    // The next frame is drawn whatever it holds (the pixels were lost or changed behind our back).
    void Forget() { valid_ = false; }

    // One item's geometry, as remembered or as given (ranges into the arrays).
    struct Span {
        uint32_t firstVertex, endVertex, firstIndex, endIndex, firstRing, endRing, firstPicture, endPicture;
    };
    // An opaque fill of this frame that hides what is drawn before it (FrameMemo.cpp).
    struct Occluder {
        size_t item;
        int gridY0;  // the 16-pixel grid line of left[0]/right[0]
        std::vector<float> left, right;  // where its inside is, along each grid line
        PixelRect clip;  // the pixels it may write
    };
    // A picture record without its cache: which run is composited, not the pixels.
    struct PictureRun {
        uint32_t firstIndex, indexCount, firstVertex, vertexCount;
    };

private:
    Change Diff(Color clear, const DrawList& list, uint64_t textGeneration, int width, int height,
                std::vector<PixelRect>* rects, size_t layerItems, std::vector<PixelRect>* below);
    void Remember(Color clear, const DrawList& list, uint64_t textGeneration, int width, int height);

    bool valid_ = false;
    Color clear_;
    uint64_t textGeneration_ = 0;
    int width_ = 0, height_ = 0;
    uint32_t endIndex_ = 0;
    size_t firstChanged_ = 0, lastChanged_ = 0;
    std::vector<DrawList::Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawList::Batch> batches_;
    std::vector<DrawList::Ring> rings_;
    std::vector<PictureRun> pictures_;
    std::vector<Span> spans_;
    // Scratch for this frame's items and the boxes of those that changed.
    std::vector<Span> newSpans_;
    std::vector<PictureRun> newPictures_;
    std::vector<PixelRect> boxes_, belowBoxes_;
    std::vector<Occluder> occluders_;
};

}  // namespace engine
