#pragma once
// Wraps one SDL_Renderer: the window's, or SDL's software renderer over an owned surface
// (headless frames and screenshots). Draws DrawLists, rasterises text through a cache, and
// reads the pixels back.
//
// Coordinates are logical pixels (540×960 by default), origin top-left, y down. A renderer
// over its own surface may fill the frame at more pixels than that (`FrameScale`): the layout
// stays logical, shapes and text are drawn at the frame's resolution.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/FrameMemo.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class RowBands;
namespace raster {
struct Target;
}

// A rasterised line of text. `width`/`height` are texture pixels, outline included. A renderer
// filling its own surface keeps the line as an image for that fill (`image`, no texture).
struct TextTexture {
    SDL_Texture* texture = nullptr;
    const TextImage* image = nullptr;
    int width = 0;
    int height = 0;
    int pixelSize = 0;  // font size it was rasterised at
};

class Renderer {
public:
    static constexpr int kLogicalWidth = 540;
    static constexpr int kLogicalHeight = 960;

    // On the window: accelerated when available (OpenGL on the processor, or no graphics
    // device at all, counts as software), else software; letterboxed to width×height.
    // Null (with an error logged) when SDL cannot make a renderer.
    //
    // In the browser, WebGL on the processor (SwiftShader) keeps WebGL only to show our fill's
    // frame as one texture. `fill`: Auto as above; Always our fill even over a GPU renderer;
    // Never SDL's accelerated renderer even when it draws on the processor. Our fill's frame is
    // filled at the output's resolution (FrameScale), or at fillScale when that is above 0.
    enum class WindowFill { Auto, Always, Never };
    static std::unique_ptr<Renderer> ForWindow(SDL_Window* window, bool vsync, int width = kLogicalWidth,
                                               int height = kLogicalHeight, WindowFill fill = WindowFill::Auto,
                                               float fillScale = 0.f);
    // Whether an OpenGL (or the browser's WebGL) renderer string names a driver that rasterises
    // on the processor.
    static bool IsCpuGlRenderer(std::string_view glRenderer);
    // Linux: whether `dev` holds a graphics device node (dri/, nvidiactl, nvidia0). Elsewhere true.
    static bool GpuDeviceVisible(const std::string& dev = "/dev");
    // Software renderer over an owned 32-bit surface: width×height logical pixels, each
    // `frameScale` frame pixels wide (see SetFrameScale).
    static std::unique_ptr<Renderer> Software(int width = kLogicalWidth, int height = kLogicalHeight,
                                              float frameScale = 1.f);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer drawn with (text textures belong to it).
    SDL_Renderer* Sdl() const { return renderer_; }
    // The window's own renderer, for mapping window points to logical ones: Sdl() unless a
    // software window draws offscreen with our fill and shows the result as one texture.
    SDL_Renderer* WindowSdl() const { return presenter_ ? presenter_ : renderer_; }
    // Logical size.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Frame pixels per logical pixel: 1 unless the frame is filled at a larger size.
    float FrameScale() const { return frameScale_; }
    // Pixels of the frame drawn (Width() × FrameScale() rounded, for a scaled frame).
    int FrameWidth() const { return FramePixels(width_, frameScale_); }
    int FrameHeight() const { return FramePixels(height_, frameScale_); }
    // Renderers over their own surface (software, and the software window's offscreen frame):
    // fills the frame at `scale` (1 to 4) frame pixels per logical pixel from the next frame,
    // text included. The surface is made anew and the text cache emptied; false (the old frame
    // kept, a warning logged) when the new one cannot be made, or for a GPU renderer.
    bool SetFrameScale(float scale);

    void Clear(Color color);
    void Draw(const DrawList& list);
    // Threads our own fill splits a frame over by bands of rows (the caller included); the
    // picture is the same for any count. Default RowBands::DefaultThreads().
    void SetFillThreads(int threads);
    int FillThreads() const { return fillThreads_; }
    void Present();
    // A software window skips a frame identical to the last one drawn (no fill, no upload, no
    // present): the window keeps showing it. Call when the shown pixels were lost (exposed,
    // resized) so the next frame is drawn and presented in full.
    void Invalidate();
    // A renderer over its own surface that draws one list a frame (Clear, Draw, Present) may
    // keep its frames as the software window does: an unchanged frame is not filled again and
    // a frame where some drawables changed is redrawn only inside the rectangles they covered.
    // The pixels are those of a whole frame. Off by default (a caller drawing several lists
    // over one Clear, or over its own pixels, wants every list drawn whole); always on for
    // the software window.
    void SetRedrawInPart(bool on);
    bool RedrawsInPart() const { return KeepsFrames(); }
    // Frames skipped that way since the renderer was made.
    uint64_t UnchangedFrames() const { return unchangedFrames_; }
    // A software window redraws a frame where only some drawables changed inside the rectangles
    // they covered (FrameMemo): frames drawn so, and the pixels drawn by every frame (whole
    // frames count all of theirs), since the renderer was made.
    uint64_t PartFrames() const { return partFrames_; }
    uint64_t DrawnPixels() const { return drawnPixels_; }

    // --- text ------------------------------------------------------------------------
    // The rasterised line for this text, size and style; cached (least recently used entries
    // are dropped past the entry capacity or the pixel budget). Null for empty text or when no
    // font could be opened. The pointer stays valid until the next Text call.
    const TextTexture* Text(std::string_view utf8, int pixelSize, const TextStyle& style);
    // Pixel size of the line (outline included) without rasterising it.
    Vec2 MeasureText(std::string_view utf8, int pixelSize, const TextStyle& style);
    // Font sizes are rounded to a few steps so zooming does not rasterise every size.
    static int QuantizeFontSize(float pixels);
    // Output pixels per logical pixel that text is rasterised at: a window drawn by the GPU at
    // more than 540×960 (a large or high-DPI window) gets its text at the output's resolution
    // instead of small and scaled up. A scaled frame (SetFrameScale) sets it to its scale.
    void SetTextScale(float scale) { textScale_ = scale; }
    float TextScale() const { return textScale_; }
    // The scale for an output of outW×outH pixels showing a logical w×h picture letterboxed:
    // in quarter steps (a window being resized does not rasterise every size), from 1 to 4.
    static float TextScaleFor(int outW, int outH, int logicalW, int logicalH);
    // Window renderers, before each frame: from the window's current output size, the text
    // scale of a GPU window, or the frame scale of a software window (whose frame is then
    // shown 1:1 when the output is a whole quarter step of 540×960, and scaled up by less than
    // a quarter otherwise).
    void FitToOutput();
    void SetTextCacheCapacity(size_t entries);
    // Every distinct number and label is a line, and a long session meets thousands; the
    // busiest screens show about 0.5 MB of text.
    static constexpr size_t kDefaultTextBudget = size_t(2) << 20;
    // Bytes of pixels the cached lines may hold together (4 per pixel). The lines asked for
    // since the last Clear (the frame being drawn) are kept past the budget and the entry
    // capacity, so a frame with more text than they hold does not rasterise it all again. A
    // line larger than the budget is still kept while it is the newest.
    void SetTextCacheBudget(size_t bytes);
    size_t TextCacheSize() const { return textCache_.size(); }
    size_t TextCacheBytes() const { return textBytes_; }
    FontLibrary& Fonts() { return fonts_; }

    // --- read back ----------------------------------------------------------------------
    // A new ARGB8888 surface with what was drawn so far (caller frees it); null on failure.
    SDL_Surface* ReadPixels();
    // Writes the current pixels as PNG; false (with an error logged) on failure.
    bool SavePNG(const std::string& path);

private:
    Renderer() = default;
    struct CacheEntry {
        TextTexture text;
        std::list<std::string>::iterator lru;
        std::unique_ptr<TextImage> image;
        uint64_t usedIn = 0;  // the frame (Clear) that last asked for it
    };
    // Whether Draw fills plain batches and text lines itself (a renderer over its own surface).
    bool OwnFill() const;
    void Evict();
    // Destroys every cached line (their textures belong to the current SDL renderer).
    void DropText();
    void ClearNow(Color color);
    // Our fill's batches [bi, end), their indices in [from, to) only, over the whole target or
    // only inside `rects`, in bands over the threads when heavy enough.
    void FillRun(const raster::Target& target, const DrawList& list, size_t bi, size_t end, uint32_t from, uint32_t to,
                 const std::vector<PixelRect>* rects);
    // A frame kept in two layers (every batch ours): see layer_.
    void DrawLayered(const DrawList& list, FrameMemo::Change change, const raster::Target& target);
    // The end of every Draw: textures and lines dropped while the list was built go now.
    void EndDraw();
    // A Clear that no Draw followed is done now (before showing or reading the frame).
    void ClearIfPending();
    bool KeepsFrames() const { return presenter_ || redrawInPart_; }
    static int FramePixels(int logical, float scale) { return int(float(logical) * scale + 0.5f); }

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // owned by the software renderer
    SDL_Window* window_ = nullptr;
    SDL_Renderer* presenter_ = nullptr;  // software window: shows frame_, the offscreen surface
    SDL_Texture* frame_ = nullptr;
    bool presenterKeeps_ = false;  // the presenter is SDL's software renderer, drawing into the window's pixels
    int width_ = kLogicalWidth;
    int height_ = kLogicalHeight;
    FontLibrary fonts_;
    float textScale_ = 1.f;
    float frameScale_ = 1.f;
    bool frameScaleFixed_ = false;  // ForWindow was given a fill scale: FitToOutput keeps it
    float refusedScale_ = 0.f;  // a frame scale whose surface could not be made (not tried again)
    std::unordered_map<std::string, CacheEntry> textCache_;
    std::list<std::string> lru_;  // front: most recently used
    std::vector<SDL_Texture*> graveyard_;  // evicted, destroyed after the next Draw
    std::vector<std::unique_ptr<TextImage>> imageGraveyard_;  // likewise
    std::vector<int> rebased_;             // one batch's indices, relative to its first vertex
    // Software window: the clear waits for Draw, which may find the frame unchanged.
    FrameMemo memo_;
    Color pendingClear_;
    bool clearPending_ = false;
    bool unchanged_ = false;
    uint64_t unchangedFrames_ = 0;
    uint64_t partFrames_ = 0;
    uint64_t drawnPixels_ = 0;
    std::vector<PixelRect> changed_;  // this frame's rectangles while it is drawn in part
    // A frame kept in part is kept in two layers: layer_ holds the remembered frame's first
    // layerItems_ items over the clear colour (everything under the topmost thing that moves),
    // so a rectangle is redrawn by copying it from there and filling only the items above.
    // Where an item below changed (below_), the layer is redrawn there first. It is taken on
    // the way through every frame drawn in full (one copy of the frame).
    static constexpr int kLayerPatience = 30;
    std::vector<uint32_t> layer_;
    std::vector<PixelRect> below_;
    size_t layerItems_ = 0;
    bool layerValid_ = false;
    int layerSlack_ = 0;
    size_t lowestTop_ = 0;
    bool inPart_ = false;
    bool redrawInPart_ = false;
    uint64_t textGeneration_ = 0;  // bumped when a text texture is made or dropped
    uint64_t frames_ = 0;          // frames begun (Clear calls)
    std::vector<size_t> pictures_, pictureBatches_;  // one run's pictures to draw, and their batches
    int fillThreads_ = 1;
    std::unique_ptr<RowBands> bands_;      // started on the first frame worth splitting
    size_t capacity_ = 1024;
    size_t budget_ = kDefaultTextBudget;
    size_t textBytes_ = 0;
};

}  // namespace engine
