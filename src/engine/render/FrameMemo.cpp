/*
 * Keeps a copy of the last differing frame's inputs and compares each new frame with it. A match
 * leaves the copy alone; a mismatch overwrites all of it, so the caller must then really draw, or
 * the next identical frame would be taken as already shown.
 */
#include "engine/render/FrameMemo.h"

#include <cstring>

namespace engine {

namespace {

// Bitwise, so a changed NaN or -0 counts as a change: a false "changed" costs one frame, a
// false "same" would show a stale picture.
template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameClip(const Rect& a, const Rect& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.w, &b.w, sizeof a.w) == 0 && std::memcmp(&a.h, &b.h, sizeof a.h) == 0;
}

// Field by field: the struct has padding.
bool SameBatches(const std::vector<DrawList::Batch>& a, const std::vector<DrawList::Batch>& b) {
    // Order counts: the same batches in another sequence are a change. The clip is compared only
    // when both batches are clipped, since it has no say otherwise.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const DrawList::Batch &x = a[i], &y = b[i];
        if (x.texture != y.texture || x.firstIndex != y.firstIndex || x.indexCount != y.indexCount ||
            x.clipped != y.clipped || (x.clipped && !SameClip(x.clip, y.clip)))
            return false;
    }
    return true;
}

static_assert(sizeof(DrawList::Vertex) == 5 * 4, "vertices are compared as bytes: no padding");
static_assert(sizeof(DrawList::Ring) == 6 * 4, "rings are compared as bytes: no padding");

}  // namespace

bool FrameMemo::Same(Color clear, const DrawList& list, uint64_t textGeneration) {
    // Cheap tests come first, so most of the byte comparison is skipped when a flag, colour or
    // size differs. Before the first frame and after Forget, valid_ is false and nothing matches.
    const bool same = valid_ && textGeneration == textGeneration_ && clear.r == clear_.r && clear.g == clear_.g &&
                      clear.b == clear_.b && clear.a == clear_.a && SameBytes(list.Indices(), indices_) &&
                      SameBatches(list.Batches(), batches_) && SameBytes(list.Rings(), rings_) &&
                      SameBytes(list.Vertices(), vertices_);
    if (same) return true;
    valid_ = true;
    clear_ = clear;
    textGeneration_ = textGeneration;
    // assign reuses the vectors' storage, so frames of similar size need no new allocation.
    vertices_.assign(list.Vertices().begin(), list.Vertices().end());
    indices_.assign(list.Indices().begin(), list.Indices().end());
    batches_.assign(list.Batches().begin(), list.Batches().end());
    rings_.assign(list.Rings().begin(), list.Rings().end());
    return false;
}

}  // namespace engine
