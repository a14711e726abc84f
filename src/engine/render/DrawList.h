#pragma once
// A frame's worth of triangles for SDL_RenderGeometry, built in pixel space.
//
// Every Add* call takes the points in the caller's local units plus `toPixels`, the affine map
// from those units to logical screen pixels (camera × node, or canvas × element). Points are
// mapped first and tessellated in pixels, so anti-aliasing rims and stroke widths are in
// pixels whatever the zoom, rotation or mirroring of the transform.
//
// Output scale: a frame filled at more pixels than the logical 540×960 (a large or high-DPI
// window) sets how many output pixels one logical pixel is. Callers keep giving logical pixels
// (positions, widths, feathers, clip and cull rectangles); the list stores output pixels, so
// curves are split and rims laid out for the output and edges stay one output pixel soft.
//
// Anti-aliasing: SDL does not smooth triangle edges, so every filled shape is inset by half a
// pixel and gets a rim `kAntiAliasWidth` wide whose outer vertices have alpha 0. `feather`
// widens that rim (a soft drop shadow is an ellipse with a large feather).
//
// Batches: consecutive geometry with the same texture (null for plain colour) is one draw call.
// A renderer filling its own surface draws text from `TextImage`s instead of SDL textures.
//
// Cost: the software path pays per triangle, so curves are split only as finely as their size
// on screen needs, outlines are one expanded fill behind the shape, and with a cull rectangle
// set, whatever lies wholly outside it is dropped before it is tessellated.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Math.h"

struct SDL_Texture;

namespace engine {

// A rasterised line of text as our own fill draws it: ARGB8888 with straight alpha, row after row.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

class DrawList {
public:
    // Same layout as SDL_Vertex, so the renderer hands the array over without copying.
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    struct Batch {
        SDL_Texture* texture = nullptr;
        const TextImage* image = nullptr;  // text quads for our own fill (texture null)
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        bool clipped = false;
        Rect clip;  // output pixels, when clipped
    };
    // A convex fill laid out by the fill primitives: `points` (inner, outer) vertex pairs from
    // `firstVertex` (inner alpha as given, outer alpha 0), drawn by the `indexCount` indices from
    // `firstIndex` (interior fan, then the rim). A software fill may draw it from the pairs alone.
    struct Ring {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        uint32_t firstVertex = 0;
        uint32_t points = 0;
        float top = 0, bottom = 0;  // lowest and highest y of its vertices (may be NaN if one is)
    };

    // A picture of a run of geometry that its owner keeps between frames: the software fill
    // draws the run into it once (premultiplied ARGB) and then composites it in the run's
    // place while the run's `version` and the clip stay the same.
    struct CachedPicture {
        uint64_t version = 0;
        int clip[4] = {};         // left, top, right, bottom it was drawn for
        bool valid = false;       // version and clip hold
        bool worthIt = false;     // else the run is filled as geometry
        int x0 = 0, y0 = 0, width = 0, height = 0;  // pixels covered
        // What shows of it, row by row: runs of pixels that are copied (all opaque) or blended,
        // the clear stretches between them left out. `pixels` holds the runs' pixels one after
        // another; row y's runs are runs[rowRuns[y] .. rowRuns[y + 1]).
        struct Run {
            int32_t x = 0;       // from x0
            int32_t count = 0;
            uint32_t first = 0;  // into pixels
            bool opaque = false;
        };
        std::vector<uint32_t> pixels;
        std::vector<Run> runs;
        std::vector<uint32_t> rowRuns;
    };
    struct Picture {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        uint64_t version = 0;
        std::shared_ptr<CachedPicture> picture;
    };

    // Where one drawable's geometry starts (its end is the next item's start): a window that
    // remembers last frame's items redraws only around those that changed. Geometry before the
    // first item counts as one item of its own.
    struct Item {
        uint32_t firstVertex = 0;
        uint32_t firstIndex = 0;
        uint32_t firstRing = 0;
        uint32_t firstPicture = 0;
    };

    static constexpr float kAntiAliasWidth = 1.f;  // output pixels

    // Keeps the cull rectangle and the output scale.
    void Clear();
    // Output pixels per logical pixel (1 by default); set before anything is added.
    void SetOutputScale(float scale);
    float OutputScale() const { return scale_; }
    // Geometry whose pixel bounds miss this rectangle (logical pixels) is skipped whole.
    void SetCullRect(Rect pixels);
    void ClearCullRect() { cull_ = false; }
    // Whether a box in logical pixels (min and max corners) would be skipped.
    bool Culled(Vec2 lo, Vec2 hi) const { return CulledOut(lo * scale_, hi * scale_); }
    // Geometry added until the matching pop is drawn only inside the rectangle (logical pixels);
    // nested rectangles intersect.
    void PushClipRect(Rect pixels);
    void PopClipRect();
    // Appends all of `other` as if its Add* calls were made here: its batches take this list's
    // clip. `other` must have been built with this list's cull rectangle and output scale
    // (SameCull) to match.
    void Append(const DrawList& other);
    // Append, recording the run as `picture` at `version` (bump it whenever `other` changes).
    // Only plain geometry in one batch makes a picture; anything else is appended as is.
    void AppendPicture(const DrawList& other, std::shared_ptr<CachedPicture> picture, uint64_t version);
    bool SameCull(const DrawList& other) const {
        return scale_ == other.scale_ && cull_ == other.cull_ &&
               (!cull_ || (cullLo_ == other.cullLo_ && cullHi_ == other.cullHi_));
    }
    // The cull rectangle and the output scale.
    void CopyCull(const DrawList& other) {
        scale_ = other.scale_;
        cull_ = other.cull_;
        cullLo_ = other.cullLo_;
        cullHi_ = other.cullHi_;
    }
    // Starts the next drawable's item (a drawable that adds nothing leaves an empty one).
    void BeginItem() {
        items_.push_back({uint32_t(vertices_.size()), uint32_t(indices_.size()), uint32_t(rings_.size()),
                          uint32_t(pictures_.size())});
    }
    const std::vector<Item>& Items() const { return items_; }
    bool Empty() const { return indices_.empty(); }
    // What was added, in output pixels.
    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    // In index order.
    const std::vector<Ring>& Rings() const { return rings_; }
    const std::vector<Picture>& Pictures() const { return pictures_; }

    // --- fills (anti-aliased) ---------------------------------------------------------
    // Convex polygon, either winding. `colors` is one colour for all or one per point.
    void AddConvexPolygon(std::span<const Vec2> points, const Affine2& toPixels, Color color, float feather = 0.f);
    void AddConvexPolygon(std::span<const Vec2> points, const Affine2& toPixels, std::span<const Color> colors,
                          float feather = 0.f);
    // Any simple polygon (no self-intersections), concave allowed; ear clipping.
    void AddPolygon(std::span<const Vec2> points, const Affine2& toPixels, Color color, float feather = 0.f);
    void AddRect(Vec2 center, Vec2 size, const Affine2& toPixels, Color color);
    void AddRoundedRect(Vec2 center, Vec2 size, float cornerRadius, const Affine2& toPixels, Color color);
    void AddEllipse(Vec2 center, Vec2 radii, const Affine2& toPixels, Color color, float feather = 0.f);
    void AddCircle(Vec2 center, float radius, const Affine2& toPixels, Color color) {
        AddEllipse(center, {radius, radius}, toPixels, color);
    }
    // Vertical gradient: `top` at the highest local y, `bottom` at the lowest (local y up).
    // With a y-down transform (interface) pass yUp = false so `top` stays at the top.
    void AddGradientRect(Vec2 center, Vec2 size, float cornerRadius, const Affine2& toPixels, Color top, Color bottom,
                         bool yUp = true);
    // A soft dark blob: full `color` inside, fading to transparent over `blurPixels` outside.
    void AddSoftShadow(Vec2 center, Vec2 radii, float blurPixels, const Affine2& toPixels, Color color);

    // --- strokes (anti-aliased; width in pixels) -----------------------------------------
    // Closed outline of a path; `outset` shifts the band outwards (0: centred on the path).
    void AddOutline(std::span<const Vec2> points, const Affine2& toPixels, float widthPixels, Color color,
                    float outset = 0.f);
    // Open polyline, `width` in local units, flat ends.
    void AddPolyline(std::span<const Vec2> points, float width, const Affine2& toPixels, Color color);

    // --- textures ---------------------------------------------------------------------
    // Quad with corners in order top-left, top-right, bottom-right, bottom-left of the texture.
    void AddTexturedQuad(SDL_Texture* texture, const Vec2 pixelCorners[4], Color tint, float u0 = 0, float v0 = 0,
                         float u1 = 1, float v1 = 1);
    // The same for a line drawn by our own fill: the whole image over the quad.
    void AddImageQuad(const TextImage* image, const Vec2 pixelCorners[4], Color tint);

    // --- path builders (local units), shared with outlines and hit shapes ----------------
    // `pixelsPerUnit` sets how finely curves are split.
    static void RoundedRectPath(std::vector<Vec2>& out, Vec2 center, Vec2 size, float cornerRadius,
                                float pixelsPerUnit);
    static void EllipsePath(std::vector<Vec2>& out, Vec2 center, Vec2 radii, float pixelsPerUnit);
    static void CapsulePath(std::vector<Vec2>& out, Vec2 a, Vec2 b, float width, float pixelsPerUnit);
    // How many pixels one local unit spans under the transform (geometric mean of the axes).
    static float PixelScale(const Affine2& toPixels);

    // Pixel-space primitives (public for drawables with their own paths): points and widths
    // in logical pixels, like everything else given to the list.
    void FillConvexPixels(std::span<const Vec2> pixels, std::span<const Color> colors, float feather);
    void FillPolygonPixels(std::span<const Vec2> pixels, Color color, float feather);
    void StrokePixels(std::span<const Vec2> pixels, bool closed, float width, Color color, float outset = 0.f);
    // A fill with an `outlineWidth`-pixel band just outside it. Convex outlines are an expanded
    // fill drawn behind the shape (`feather` softens its outer edge); concave ones a stroke band.
    void FillOutlinedPixels(std::span<const Vec2> pixels, std::span<const Color> colors, float outlineWidth,
                            Color outline, float feather);

private:
    // The primitives above in output pixels.
    void FillConvexOut(std::span<const Vec2> pixels, std::span<const Color> colors, float feather);
    void FillPolygonOut(std::span<const Vec2> pixels, Color color, float feather);
    void StrokeOut(std::span<const Vec2> pixels, bool closed, float width, Color color, float outset);
    void FillOutlinedOut(std::span<const Vec2> pixels, std::span<const Color> colors, float outlineWidth,
                         Color outline, float feather);
    // `toPixels` followed by the output scale.
    Affine2 ToOutput(const Affine2& toPixels) const;
    // Logical points in output pixels (the points themselves at scale 1).
    std::span<const Vec2> Scaled(std::span<const Vec2> pixels);
    bool CulledOut(Vec2 lo, Vec2 hi) const {
        return cull_ && (hi.x < cullLo_.x || lo.x > cullHi_.x || hi.y < cullLo_.y || lo.y > cullHi_.y);
    }
    uint32_t PushVertex(Vec2 p, Color c, float u = 0, float v = 0);
    void PushTriangle(uint32_t a, uint32_t b, uint32_t c);
    void BeginBatch(SDL_Texture* texture, const TextImage* image = nullptr);
    void PushQuad(SDL_Texture* texture, const TextImage* image, const Vec2 pixelCorners[4], Color tint, float u0,
                  float v0, float u1, float v1);
    // Interior fan plus rim of a convex ring laid out as (inner, outer) vertex pairs from `base`.
    void ConvexRingIndices(uint32_t base, uint32_t n);
    // Appends the (inner, outer) pairs of a convex fill offset by `offset` pixels along normals_.
    void PushRing(std::span<const Vec2> p, std::span<const Color> colors, float offset, float feather,
                  float alphaScale = 1.f);
    bool CulledPixels(std::span<const Vec2> p, float margin) const;

    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
    std::vector<Ring> rings_;
    std::vector<Picture> pictures_;
    std::vector<Item> items_;
    // Scratch buffers reused between calls.
    std::vector<Vec2> path_, pixels_, normals_, scaled_;
    std::vector<Color> colors_;
    std::vector<uint32_t> ears_;
    float scale_ = 1.f;
    bool cull_ = false;
    Vec2 cullLo_{}, cullHi_{};  // output pixels
    std::vector<Rect> clips_;
};

}  // namespace engine
