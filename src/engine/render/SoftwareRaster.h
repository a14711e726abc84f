#pragma once
// Our own triangle fill for the software path: DrawList triangles straight into a 32-bit ARGB
// surface, blended like SDL_BLENDMODE_BLEND (colour: src·a + dst·(1−a); alpha: a + dst·(1−a))
// with per-vertex colours interpolated across each triangle, as SDL_RenderGeometry does.
// SDL's own software fill costs about a microsecond per triangle; this is a small fraction.
//
// Pixels are sampled at their centres; a sample exactly on an edge shared by two triangles
// belongs to one of them only, so translucent meshes show no seams.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine::raster {

struct Target {
    uint32_t* pixels = nullptr;  // ARGB8888, row after row, from pixel (originX, originY)
    int pitch = 0;               // in pixels
    int width = 0;
    int height = 0;
    // Pixels outside [clipX0, clipX1) × [clipY0, clipY1) are left alone.
    int clipX0 = 0, clipY0 = 0;
    int clipX1 = 1 << 30, clipY1 = 1 << 30;
    // Only rows in [bandY0, bandY1) are written, each exactly as without the band: threads
    // that share a frame by bands of rows give the picture one thread would.
    int bandY0 = 0, bandY1 = 1 << 30;
    // Likewise only columns in [bandX0, bandX1): a window redrawing the rectangles that changed
    // gets there exactly the pixels of a whole frame.
    int bandX0 = -(1 << 30), bandX1 = 1 << 30;
    // The pixel pixels[0] stands for: a buffer covering part of a larger picture draws it
    // exactly as the whole picture would there.
    int originX = 0, originY = 0;
};

// Triangles given as `indexCount` indices into `vertices` (untextured: u, v are ignored).
void FillTriangles(const Target& target, const DrawList::Vertex* vertices, size_t vertexCount, const int* indices,
                   size_t indexCount);

// The `indexCount` indices from `firstIndex` of `list`, as FillTriangles would draw them, except
// that its convex rings are filled in one pass each: solid across the inner polygon, and across
// the rim alpha falling from the inner edge to zero at the outer one, as the rim's two
// triangles per edge interpolate it. Rings whose colours are not one plane go by triangles.
void FillList(const Target& target, const DrawList& list, size_t firstIndex, size_t indexCount);

// Pictures (DrawList::Pictures) are composited in place of their runs once drawn for the
// target's clip at their version; the others are filled as geometry. Before a frame's
// FillList calls, DrawPicture each of PicturesToDraw (any thread, one picture each).
void PicturesToDraw(const Target& target, const DrawList& list, size_t firstIndex, size_t indexCount,
                    std::vector<size_t>& out);
void DrawPicture(const Target& target, const DrawList& list, size_t pictureIndex);

// The text quads (DrawList::AddImageQuad) among `indexCount` indices from `firstIndex`, each
// showing all of `image`, tinted by its vertex colour. An upright quad lands where SDL's
// software renderer put a texture: corner and size cut to whole pixels; at the image's own
// size its pixels are blended as SDL blended them, otherwise it is sampled bilinearly. Other
// quads take the texel under each pixel centre.
void DrawImages(const Target& target, const DrawList& list, size_t firstIndex, size_t indexCount, const TextImage& image);

// One ring laid out as DrawList::Ring describes; false (nothing drawn) when it must go by
// triangles instead.
bool FillRing(const Target& target, const DrawList::Vertex* pairs, size_t points);

}  // namespace engine::raster
