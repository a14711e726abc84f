#include "engine/render/FrameMemo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

using Vertex = DrawList::Vertex;
using Span = FrameMemo::Span;
using PictureRun = FrameMemo::PictureRun;

static_assert(sizeof(DrawList::Vertex) == 5 * 4, "vertices are compared as bytes: no padding");
static_assert(sizeof(DrawList::Ring) == 6 * 4, "rings are compared as bytes: no padding");

// Bitwise, so a changed NaN or -0 counts as a change: a false "changed" costs some pixels, a
// false "same" would show a stale picture.
bool SameClip(const Rect& a, const Rect& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.w, &b.w, sizeof a.w) == 0 && std::memcmp(&a.h, &b.h, sizeof a.h) == 0;
}

// The arrays of one frame, the list's own or the remembered copies.
struct Frame {
    const Vertex* vertices;
    const int* indices;
    const DrawList::Batch* batches;
    size_t batchCount;
    const DrawList::Ring* rings;
    const PictureRun* pictures;
};

// Items with their ends; geometry before the first item is an item of its own.
void SpansOf(const DrawList& list, std::vector<Span>& out) {
    out.clear();
    const auto& items = list.Items();
    const DrawList::Item whole{uint32_t(list.Vertices().size()), uint32_t(list.Indices().size()),
                               uint32_t(list.Rings().size()), uint32_t(list.Pictures().size())};
    DrawList::Item at{};
    auto close = [&](const DrawList::Item& next) {
        out.push_back({at.firstVertex, next.firstVertex, at.firstIndex, next.firstIndex, at.firstRing, next.firstRing,
                       at.firstPicture, next.firstPicture});
        at = next;
    };
    size_t k = 0;
    // A leading item that starts at 0 needs no item before it.
    if (!items.empty() && items[0].firstVertex == 0 && items[0].firstIndex == 0 && items[0].firstRing == 0 &&
        items[0].firstPicture == 0)
        k = 1;
    for (; k < items.size(); ++k) close(items[k]);
    close(whole);
}

PixelRect Whole(int width, int height) { return {0, 0, width, height}; }

// Pixels whose centres the vertices can reach, with a pixel to spare each side.
PixelRect BoundsOf(const Vertex* v, size_t n, int width, int height) {
    if (n == 0) return {};
    float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
    }
    // Written so NaN fails too (min/max may have dropped a NaN: check every vertex).
    bool finite = std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    for (size_t i = 0; finite && i < n; ++i) finite = std::isfinite(v[i].x) && std::isfinite(v[i].y);
    if (!finite || std::fabs(minX) > 1e7f || std::fabs(maxX) > 1e7f || std::fabs(minY) > 1e7f || std::fabs(maxY) > 1e7f)
        return Whole(width, height);
    PixelRect r{int(std::floor(minX)) - 2, int(std::floor(minY)) - 2, int(std::ceil(maxX)) + 3, int(std::ceil(maxY)) + 3};
    r.x0 = std::clamp(r.x0, 0, width), r.x1 = std::clamp(r.x1, 0, width);
    r.y0 = std::clamp(r.y0, 0, height), r.y1 = std::clamp(r.y1, 0, height);
    return r;
}

// The pixels the triangles of indices [first, end) can touch (indices past the vertices are
// never drawn; a vertex that is not a number makes it the whole frame).
PixelRect IndexedBounds(const Vertex* v, size_t vertexCount, const int* indices, uint32_t first, uint32_t end,
                        int width, int height) {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (uint32_t i = first; i < end; ++i) {
        const int k = indices[i];
        if (k < 0 || size_t(k) >= vertexCount) continue;
        const Vertex& p = v[size_t(k)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Whole(width, height);
        if (!any) minX = maxX = p.x, minY = maxY = p.y, any = true;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!any) return {};
    const Vertex corners[2] = {{minX, minY, 0, 0, 0, 0, 0, 0}, {maxX, maxY, 0, 0, 0, 0, 0, 0}};
    return BoundsOf(corners, 2, width, height);
}

// The batches overlapping indices [first, end), each as the part of it inside.
template <class F> void EachBatchPart(const Frame& f, uint32_t first, uint32_t end, F&& part) {
    const DrawList::Batch* begin = f.batches;
    const DrawList::Batch* stop = f.batches + f.batchCount;
    const DrawList::Batch* b = std::upper_bound(begin, stop, first, [](uint32_t at, const DrawList::Batch& x) {
        return at < x.firstIndex + x.indexCount;
    });
    for (; b != stop && b->firstIndex < end; ++b) {
        const uint32_t lo = std::max(b->firstIndex, first), hi = std::min(b->firstIndex + b->indexCount, end);
        if (lo < hi) part(*b, lo - first, hi - lo);
    }
}

// The item laid out alike in both frames: the same counts, indices, rings, pictures and batch
// parts, so only where its vertices stand and their colours can differ. `vertices`: and those
// too (the item is the same).
bool SameLayout(const Frame& a, const Span& sa, const Frame& b, const Span& sb, bool vertices) {
    const uint32_t nv = sa.endVertex - sa.firstVertex, ni = sa.endIndex - sa.firstIndex;
    if (nv != sb.endVertex - sb.firstVertex || ni != sb.endIndex - sb.firstIndex ||
        sa.endRing - sa.firstRing != sb.endRing - sb.firstRing ||
        sa.endPicture - sa.firstPicture != sb.endPicture - sb.firstPicture)
        return false;
    if (vertices && nv && std::memcmp(a.vertices + sa.firstVertex, b.vertices + sb.firstVertex, nv * sizeof(Vertex)) != 0)
        return false;
    const int baseA = int(sa.firstVertex), baseB = int(sb.firstVertex);
    if (baseA == baseB) {  // nothing before it grew or shrank: the indices themselves are equal
        if (ni && std::memcmp(a.indices + sa.firstIndex, b.indices + sb.firstIndex, ni * sizeof(int)) != 0) return false;
    } else {
        for (uint32_t i = 0; i < ni; ++i)
            if (a.indices[sa.firstIndex + i] - baseA != b.indices[sb.firstIndex + i] - baseB) return false;
    }
    for (uint32_t k = 0; k < sa.endRing - sa.firstRing; ++k) {
        DrawList::Ring ra = a.rings[sa.firstRing + k], rb = b.rings[sb.firstRing + k];
        ra.firstIndex -= sa.firstIndex, ra.firstVertex -= sa.firstVertex;
        rb.firstIndex -= sb.firstIndex, rb.firstVertex -= sb.firstVertex;
        if (!vertices) ra.top = rb.top, ra.bottom = rb.bottom;  // follow the vertices
        if (std::memcmp(&ra, &rb, sizeof ra) != 0) return false;
    }
    for (uint32_t k = 0; k < sa.endPicture - sa.firstPicture; ++k) {
        const PictureRun& pa = a.pictures[sa.firstPicture + k];
        const PictureRun& pb = b.pictures[sb.firstPicture + k];
        if (pa.firstIndex - sa.firstIndex != pb.firstIndex - sb.firstIndex || pa.indexCount != pb.indexCount ||
            pa.firstVertex - sa.firstVertex != pb.firstVertex - sb.firstVertex || pa.vertexCount != pb.vertexCount)
            return false;
    }
    // Texture and clip of every part, in order (where a batch happens to be cut does not matter).
    struct Part {
        SDL_Texture* texture;
        const TextImage* image;
        bool clipped;
        Rect clip;
        uint32_t at, count;
    };
    thread_local std::vector<Part> partsA;
    partsA.clear();
    EachBatchPart(a, sa.firstIndex, sa.endIndex, [&](const DrawList::Batch& x, uint32_t at, uint32_t count) {
        partsA.push_back({x.texture, x.image, x.clipped, x.clip, at, count});
    });
    size_t k = 0;
    bool same = true;
    EachBatchPart(b, sb.firstIndex, sb.endIndex, [&](const DrawList::Batch& x, uint32_t at, uint32_t count) {
        if (!same) return;
        if (k >= partsA.size()) {
            same = false;
            return;
        }
        const Part& p = partsA[k++];
        same = p.texture == x.texture && p.image == x.image && p.clipped == x.clipped && (!p.clipped || SameClip(p.clip, x.clip)) &&
               p.at == at && p.count == count;
    });
    return same && k == partsA.size();
}

bool SameItem(const Frame& a, const Span& sa, const Frame& b, const Span& sb) { return SameLayout(a, sa, b, sb, true); }

// Boxes that together hold every pixel the item's triangles can touch: each ring's, and the
// rest in runs of a few dozen triangles, so a drawable of scattered parts (motes, sparks) damages
// little around each part rather than the box around all of them.
void PieceBounds(const Frame& f, size_t vertexCount, const Span& s, int width, int height, std::vector<PixelRect>& out) {
    constexpr uint32_t kRun = 96;  // indices (32 triangles)
    auto group = [&](uint32_t first, uint32_t end) {
        const PixelRect r = IndexedBounds(f.vertices, vertexCount, f.indices, first, end, width, height);
        if (!r.Empty()) out.push_back(r);
    };
    auto runs = [&](uint32_t first, uint32_t end) {
        for (uint32_t at = first; at < end; at += kRun) group(at, std::min(end, at + kRun));
    };
    uint32_t at = s.firstIndex;
    for (uint32_t k = s.firstRing; k < s.endRing; ++k) {
        const DrawList::Ring& r = f.rings[k];
        if (r.firstIndex < at || r.firstIndex > s.endIndex || r.indexCount > s.endIndex - r.firstIndex) continue;
        runs(at, r.firstIndex);
        group(r.firstIndex, r.firstIndex + r.indexCount);
        at = r.firstIndex + r.indexCount;
    }
    runs(at, s.endIndex);
}

// An item laid out alike in both frames whose vertices moved: the boxes, old and new, of just
// the parts that moved (each ring whose vertices differ, each run of triangles one of whose
// vertices differs). A pixel that no such part covers, then or now, is covered by the same parts
// in the same order, so it keeps its value. Items with pictures go whole (a picture composites
// its run as one).
bool MovedPieceBounds(const Frame& now, size_t nowVertices, const Span& sn, const Frame& last, size_t lastVertices,
                      const Span& sl, int width, int height, std::vector<PixelRect>& out) {
    if (sn.endPicture != sn.firstPicture || !SameLayout(now, sn, last, sl, false)) return false;
    constexpr uint32_t kRun = 96;
    const int baseN = int(sn.firstVertex);
    auto both = [&](uint32_t first, uint32_t end) {  // indices of `now`, the same ones of `last`
        const uint32_t shift = sl.firstIndex - sn.firstIndex;
        PixelRect r = IndexedBounds(now.vertices, nowVertices, now.indices, first, end, width, height);
        if (!r.Empty()) out.push_back(r);
        r = IndexedBounds(last.vertices, lastVertices, last.indices, first + shift, end + shift, width, height);
        if (!r.Empty()) out.push_back(r);
    };
    auto moved = [&](uint32_t first, uint32_t end) {
        for (uint32_t i = first; i < end; ++i) {
            const int kn = now.indices[i], kl = last.indices[i + sl.firstIndex - sn.firstIndex];
            if (kn < baseN || size_t(kn) >= nowVertices || kl < 0 || size_t(kl) >= lastVertices ||
                kn - baseN >= int(sn.endVertex - sn.firstVertex))
                return true;
            if (std::memcmp(&now.vertices[kn], &last.vertices[kl], sizeof(Vertex)) != 0) return true;
        }
        return false;
    };
    auto runs = [&](uint32_t first, uint32_t end) {
        for (uint32_t at = first; at < end; at += kRun)
            if (moved(at, std::min(end, at + kRun))) both(at, std::min(end, at + kRun));
    };
    uint32_t at = sn.firstIndex;
    for (uint32_t k = sn.firstRing; k < sn.endRing; ++k) {
        const DrawList::Ring& r = now.rings[k];
        if (r.firstIndex < at || r.firstIndex > sn.endIndex || r.indexCount > sn.endIndex - r.firstIndex) continue;
        runs(at, r.firstIndex);
        const DrawList::Ring& o = last.rings[sl.firstRing + (k - sn.firstRing)];
        const bool ringMoved = r.firstVertex + 2 * size_t(r.points) > nowVertices ||
                               o.firstVertex + 2 * size_t(o.points) > lastVertices || o.points != r.points ||
                               std::memcmp(now.vertices + r.firstVertex, last.vertices + o.firstVertex,
                                           2 * size_t(r.points) * sizeof(Vertex)) != 0 ||
                               moved(r.firstIndex, r.firstIndex + r.indexCount);
        if (ringMoved) both(r.firstIndex, r.firstIndex + r.indexCount);
        at = r.firstIndex + r.indexCount;
    }
    runs(at, sn.endIndex);
    return true;
}

// Every box on a grid of tiles, then the tiles as rectangles (runs of a row, stacked while
// they line up), merged down to a few.
void Cover(const std::vector<PixelRect>& boxes, int width, int height, std::vector<PixelRect>& rects);

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Overlapping rectangles become their union, then the pair that grows least merges until few
// are left.
void Merge(std::vector<PixelRect>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (rects[i].Intersects(rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                }
    }
    while (rects.size() > FrameMemo::kMaxRects) {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t growth = Union(rects[i], rects[j]).Area() - rects[i].Area() - rects[j].Area();
                if (growth < best) best = growth, bi = i, bj = j;
            }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + std::ptrdiff_t(bj));
        Merge(rects);  // the union may now overlap others
    }
}

void Cover(const std::vector<PixelRect>& boxes, int width, int height, std::vector<PixelRect>& rects) {
    constexpr int kTile = 16;
    const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
    rects.clear();
    if (cols <= 0 || rows <= 0) return;
    thread_local std::vector<uint8_t> marked;
    marked.assign(size_t(cols) * size_t(rows), 0);
    for (const PixelRect& b : boxes) {
        if (b.Empty()) continue;
        for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile && ty < rows; ++ty)
            for (int tx = b.x0 / kTile; tx <= (b.x1 - 1) / kTile && tx < cols; ++tx) marked[size_t(ty) * cols + tx] = 1;
    }
    std::vector<PixelRect> open;  // the last row's runs, still growing down
    for (int ty = 0; ty < rows; ++ty) {
        std::vector<PixelRect> runs;
        for (int tx = 0; tx < cols;) {
            if (!marked[size_t(ty) * cols + tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols && marked[size_t(ty) * cols + end]) ++end;
            runs.push_back({tx * kTile, ty * kTile, std::min(width, end * kTile), std::min(height, (ty + 1) * kTile)});
            tx = end;
        }
        std::vector<PixelRect> next;
        for (PixelRect run : runs) {
            auto above = std::find_if(open.begin(), open.end(), [&](const PixelRect& o) { return o.x0 == run.x0 && o.x1 == run.x1; });
            if (above != open.end()) {
                run.y0 = above->y0;
                open.erase(above);
            }
            next.push_back(run);
        }
        rects.insert(rects.end(), open.begin(), open.end());  // ended above this row
        open = std::move(next);
    }
    rects.insert(rects.end(), open.begin(), open.end());
    Merge(rects);
}

// An opaque convex fill big enough to hide what lies under it: every pixel whose centre is
// well inside its inner polygon gets its colour at alpha 255 (blending at alpha 255 keeps
// nothing of the pixel below, whichever way the ring is filled or composited), so a change
// drawn before it, wholly under that part, changes no pixel. Its inside is kept as the x span
// at each line of a 16-pixel grid: a convex shape holds a box when it holds the span at the
// box's top and bottom grid lines (FrameMemo::Occluder).
using Occluder = FrameMemo::Occluder;

constexpr int kGrid = 16;
constexpr float kInside = 2.f;  // pixels kept clear of the inner edge (its rim is not opaque)

// The x span of convex polygon `p` (n points) along y, or false where it does not reach.
bool SpanAt(const Vertex* v, uint32_t n, float y, float& lo, float& hi) {
    lo = 1e30f, hi = -1e30f;
    for (uint32_t i = 0; i < n; ++i) {
        const Vertex& a = v[2 * i];
        const Vertex& b = v[2 * ((i + 1) % n)];
        if ((a.y <= y && b.y >= y) || (b.y <= y && a.y >= y)) {
            const float x = a.y == b.y ? std::min(a.x, b.x) : a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            const float x2 = a.y == b.y ? std::max(a.x, b.x) : x;
            lo = std::min(lo, x), hi = std::max(hi, x2);
        }
    }
    return lo <= hi;
}

// The inner polygon turns one way at every corner (an inset turned inside out does not).
bool Convex(const Vertex* v, uint32_t n) {
    float sign = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const Vertex& a = v[2 * i];
        const Vertex& b = v[2 * ((i + 1) % n)];
        const Vertex& c = v[2 * ((i + 2) % n)];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(cross) < 1e-4f) continue;
        if (sign == 0) sign = cross;
        else if ((cross > 0) != (sign > 0)) return false;
    }
    return sign != 0;
}

void FindOccluders(const Frame& f, size_t vertexCount, const std::vector<Span>& spans, int width, int height,
                   std::vector<Occluder>& out) {
    constexpr float kLeast = 48.f;  // smaller fills hide too little to be worth the look-ups
    out.clear();
    for (size_t item = 0; item < spans.size(); ++item) {
        const Span& s = spans[item];
        for (uint32_t k = s.firstRing; k < s.endRing; ++k) {
            const DrawList::Ring& r = f.rings[k];
            if (r.points < 3 || !(r.bottom - r.top >= kLeast) || r.firstVertex > vertexCount ||
                size_t(r.points) * 2 > vertexCount - r.firstVertex)
                continue;
            const Vertex* v = f.vertices + r.firstVertex;
            bool opaque = true;
            float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
            for (uint32_t i = 0; i < r.points && opaque; ++i) {
                const Vertex& p = v[2 * i];
                opaque = p.a == 255 && std::isfinite(p.x) && std::isfinite(p.y);
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
            if (!opaque || maxX - minX < kLeast || maxY - minY < kLeast || !Convex(v, r.points)) continue;
            // The batch it is drawn in: its clip bounds what it writes; an SDL texture never.
            const DrawList::Batch* b = std::upper_bound(f.batches, f.batches + f.batchCount, r.firstIndex,
                                                        [](uint32_t at, const DrawList::Batch& x) {
                                                            return at < x.firstIndex + x.indexCount;
                                                        });
            if (b == f.batches + f.batchCount || b->firstIndex > r.firstIndex || b->texture || b->image) continue;
            Occluder o{item, int(std::ceil((minY + kInside) / kGrid)), {}, {}, {0, 0, width, height}};
            if (b->clipped)
                o.clip = {int(std::ceil(b->clip.x)), int(std::ceil(b->clip.y)), int(std::floor(b->clip.x + b->clip.w)),
                          int(std::floor(b->clip.y + b->clip.h))};
            for (int g = o.gridY0; float(g * kGrid) <= maxY - kInside; ++g) {
                float lo, hi;
                if (!SpanAt(v, r.points, float(g * kGrid), lo, hi)) break;
                o.left.push_back(lo + kInside);
                o.right.push_back(hi - kInside);
            }
            if (o.left.size() >= 2) out.push_back(std::move(o));
        }
    }
}

// The lowest item above `item` holding an opaque fill over all of `box` (SIZE_MAX: none).
size_t HiddenBy(const std::vector<Occluder>& occluders, size_t item, const PixelRect& box) {
    size_t best = SIZE_MAX;
    if (box.Empty()) return best;
    const int g0 = box.y0 / kGrid, g1 = (box.y1 + kGrid - 1) / kGrid;  // grid lines around it
    for (const Occluder& o : occluders) {
        if (o.item <= item || o.item >= best || !o.clip.Contains(box)) continue;
        const int a = g0 - o.gridY0, b = g1 - o.gridY0;
        if (a < 0 || b >= int(o.left.size())) continue;
        if (float(box.x0) >= std::max(o.left[size_t(a)], o.left[size_t(b)]) &&
            float(box.x1) <= std::min(o.right[size_t(a)], o.right[size_t(b)]))
            best = o.item;
    }
    return best;
}

}  // namespace

PixelRect BatchBounds(const DrawList& list, const DrawList::Batch& batch, int width, int height) {
    const auto& v = list.Vertices();
    const auto& idx = list.Indices();
    if (batch.indexCount == 0) return {};
    if (batch.firstIndex > idx.size() || batch.indexCount > idx.size() - batch.firstIndex) return Whole(width, height);
    return IndexedBounds(v.data(), v.size(), idx.data(), batch.firstIndex, batch.firstIndex + batch.indexCount, width,
                         height);
}

FrameMemo::Change FrameMemo::Compare(Color clear, const DrawList& list, uint64_t textGeneration, int width,
                                     int height, std::vector<PixelRect>& rects, size_t layerItems,
                                     std::vector<PixelRect>* below) {
    return Diff(clear, list, textGeneration, width, height, &rects, layerItems, below);
}

bool FrameMemo::Same(Color clear, const DrawList& list, uint64_t textGeneration) {
    return Diff(clear, list, textGeneration, width_, height_, nullptr, 0, nullptr) == Change::Same;
}

FrameMemo::Change FrameMemo::Diff(Color clear, const DrawList& list, uint64_t textGeneration, int width, int height,
                                  std::vector<PixelRect>* wanted, size_t layerItems, std::vector<PixelRect>* below) {
    thread_local std::vector<PixelRect> unused;
    std::vector<PixelRect>& rects = wanted ? *wanted : unused;
    const bool wantRects = wanted != nullptr;
    rects.clear();
    if (below) below->clear();
    firstChanged_ = lastChanged_ = 0;
    SpansOf(list, newSpans_);
    newPictures_.clear();
    for (const DrawList::Picture& p : list.Pictures())
        newPictures_.push_back({p.firstIndex, p.indexCount, p.firstVertex, p.vertexCount});
    const bool comparable = valid_ && textGeneration == textGeneration_ && clear.r == clear_.r &&
                            clear.g == clear_.g && clear.b == clear_.b && clear.a == clear_.a && width == width_ &&
                            height == height_ && newSpans_.size() == spans_.size();
    if (!comparable) {
        Remember(clear, list, textGeneration, width, height);
        return Change::All;
    }
    const Frame now{list.Vertices().data(), list.Indices().data(), list.Batches().data(), list.Batches().size(),
                    list.Rings().data(), newPictures_.data()};
    const Frame last{vertices_.data(), indices_.data(), batches_.data(), batches_.size(), rings_.data(),
                     pictures_.data()};
    boxes_.clear();
    belowBoxes_.clear();
    bool occludersFound = false;
    size_t changed = 0;
    for (size_t k = 0; k < newSpans_.size(); ++k) {
        if (SameItem(now, newSpans_[k], last, spans_[k])) continue;
        if (changed++ == 0) firstChanged_ = k;
        lastChanged_ = k;
        if (!wantRects) break;
        const size_t from = boxes_.size();
        if (!MovedPieceBounds(now, list.Vertices().size(), newSpans_[k], last, vertices_.size(), spans_[k], width,
                              height, boxes_)) {
            boxes_.resize(from);
            PieceBounds(last, vertices_.size(), spans_[k], width, height, boxes_);
            PieceBounds(now, list.Vertices().size(), newSpans_[k], width, height, boxes_);
        }
        // What this frame hides under an opaque fill above needs no drawing (in the lower
        // layer, only when the fill is in it too).
        if (!occludersFound) FindOccluders(now, list.Vertices().size(), newSpans_, width, height, occluders_);
        occludersFound = true;
        size_t kept = from;
        for (size_t i = from; i < boxes_.size(); ++i) {
            const size_t hider = occluders_.empty() ? SIZE_MAX : HiddenBy(occluders_, k, boxes_[i]);
            if (below && k < layerItems && hider >= layerItems) belowBoxes_.push_back(boxes_[i]);
            if (hider == SIZE_MAX) boxes_[kept++] = boxes_[i];
        }
        boxes_.resize(kept);
    }
    if (changed == 0) {
        Remember(clear, list, textGeneration, width, height);
        return Change::Same;
    }
    if (!wantRects || boxes_.empty()) {  // changed off the frame only, or hidden, or not asked where
        if (wantRects && below && !belowBoxes_.empty()) Cover(belowBoxes_, width, height, *below);
        Remember(clear, list, textGeneration, width, height);
        return boxes_.empty() && wantRects ? Change::Some : Change::All;
    }
    Cover(boxes_, width, height, rects);
    // Text drawn by SDL reaching into a rectangle is drawn whole: the rectangles take all of it
    // (our own fill draws lines clipped like everything else).
    std::vector<PixelRect> textured;
    for (const DrawList::Batch& b : list.Batches())
        if (b.texture && b.indexCount) textured.push_back(BatchBounds(list, b, width, height));
    for (bool grew = true; grew;) {
        Merge(rects);
        grew = false;
        for (const PixelRect& t : textured) {
            const bool touches = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) { return r.Intersects(t); });
            const bool held = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) { return r.Contains(t); });
            if (touches && !held) rects.push_back(t), grew = true;
        }
    }
    int64_t area = 0;
    for (const PixelRect& r : rects) area += r.Area();
    Remember(clear, list, textGeneration, width, height);
    if (double(area) > kWholeShare * double(width) * double(height)) {
        rects.clear();
        return Change::All;
    }
    // Where the lower layer is redrawn: all its changes, maybe a little more (redrawing a layer
    // anywhere gives it the pixels it had).
    if (below && !belowBoxes_.empty()) Cover(belowBoxes_, width, height, *below);
    return Change::Some;
}


void FrameMemo::Remember(Color clear, const DrawList& list, uint64_t textGeneration, int width, int height) {
    valid_ = true;
    clear_ = clear;
    textGeneration_ = textGeneration;
    width_ = width, height_ = height;
    endIndex_ = uint32_t(list.Indices().size());
    vertices_.assign(list.Vertices().begin(), list.Vertices().end());
    indices_.assign(list.Indices().begin(), list.Indices().end());
    batches_.assign(list.Batches().begin(), list.Batches().end());
    rings_.assign(list.Rings().begin(), list.Rings().end());
    pictures_ = newPictures_;
    spans_ = newSpans_;
}

}  // namespace engine
