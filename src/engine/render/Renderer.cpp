#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/platform/Browser.h"
#include "engine/Node.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RowBands.h"
#include "engine/render/SoftwareRaster.h"
#include "engine/render/LineBreaks.h"

namespace engine {

static_assert(sizeof(DrawList::Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawList::Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawList::Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_Color ToSdl(Color c, float alpha) {
    auto ch = [](float v) { return Uint8(std::lround(Clamp01(v) * 255.f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(alpha)};
}

uint32_t Pack(Color c) {
    SDL_Color s = ToSdl(c, c.a);
    return uint32_t(s.r) << 24 | uint32_t(s.g) << 16 | uint32_t(s.b) << 8 | s.a;
}

// GL_RENDERER of the OpenGL context an SDL "opengl*" renderer made current; empty otherwise.
std::string GlRendererName(const SDL_RendererInfo& info) {
    if (!info.name || std::string_view(info.name).substr(0, 6) != "opengl") return {};
    // WebGL's own renderer string is a fixed "WebKit WebGL": the page asks for the real one.
    if constexpr (browser::InBrowser()) return browser::WebGlRenderer();
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

bool Renderer::IsCpuGlRenderer(std::string_view glRenderer) {
    for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "SwiftShader"})
        if (glRenderer.find(cpu) != std::string_view::npos) return true;
    return false;
}

bool Renderer::GpuDeviceVisible(const std::string& dev) {
#ifdef __linux__
    std::error_code ec;
    for (const char* node : {"dri", "nvidiactl", "nvidia0"})
        if (std::filesystem::exists(std::filesystem::path(dev) / node, ec)) return true;
    return false;
#else
    (void)dev;
    return true;
#endif
}

std::unique_ptr<Renderer> Renderer::ForWindow(SDL_Window* window, bool vsync, int width, int height, WindowFill fill,
                                              float fillScale) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // A software renderer draws into the window surface. Left to itself SDL backs that surface
    // with an OpenGL texture (on X11 it even opens a throwaway GL context to decide), which
    // without a GPU costs ~40 ms of start-up and a GL thread pool copying every frame; the
    // plain shared-memory surface is what a CPU-drawn frame wants. Set in the environment
    // (SDL_FRAMEBUFFER_ACCELERATION) it still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = asked && *asked;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // With no graphics device at all an accelerated renderer can only be OpenGL on the
    // processor, found out only after ~45 ms of loading it: go to the software fill at once.
    if (!named && !GpuDeviceVisible()) {
        Log::Info("No graphics device under /dev; the window uses the software fill");
        flags = SDL_RENDERER_SOFTWARE;
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        Log::Error("No renderer for the window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    bool ownFill = fill == WindowFill::Always;
    if (SDL_GetRendererInfo(r, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE) && fill == WindowFill::Auto) {
        // OpenGL without a GPU (Mesa's llvmpipe under Xvfb or a bare server) spends several
        // threads per frame on what our fill does on one; a renderer asked for by name is kept.
        const std::string gl = GlRendererName(info);
        if (!named && IsCpuGlRenderer(gl) && browser::InBrowser()) {
            // The browser's software renderer would scale and copy the frame in the page, pixel
            // by pixel: WebGL shows it as one texture instead.
            Log::Info("WebGL draws on the processor here ({}); the page uses the software fill", gl);
            ownFill = true;
        } else if (!named && IsCpuGlRenderer(gl)) {
            Log::Info("OpenGL draws on the processor here ({}); the window uses the software fill", gl);
            SDL_DestroyRenderer(r);
            r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (!r || SDL_GetRendererInfo(r, &info) != 0) {
                Log::Error("No renderer for the window: {}", SDL_GetError());
                if (r) SDL_DestroyRenderer(r);
                return nullptr;
            }
        }
    }
    if ((info.flags & SDL_RENDERER_SOFTWARE) || ownFill) {
        // SDL's software fill costs about a microsecond a triangle: draw with ours into an
        // offscreen surface and show that as one texture, filled at the output's resolution
        // (a large or high-DPI window) so nothing is drawn small and scaled up.
        int outW = 0, outH = 0;
        if (SDL_GetRendererOutputSize(r, &outW, &outH) != 0) outW = outH = 0;
        auto drawn = Software(width, height, fillScale > 0 ? fillScale : TextScaleFor(outW, outH, width, height));
        if (!drawn) drawn = Software(width, height);
        SDL_Texture* frame = drawn ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                       drawn->FrameWidth(), drawn->FrameHeight())
                                   : nullptr;
        if (frame) {
            drawn->presenter_ = r;
            drawn->presenterKeeps_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            drawn->frame_ = frame;
            drawn->frameScaleFixed_ = fillScale > 0;
            SDL_RenderSetLogicalSize(r, width, height);
            return drawn;
        }
        Log::Warning("No frame texture for the software window ({}); SDL draws every triangle", SDL_GetError());
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->renderer_ = r;
    out->window_ = window;
    out->width_ = width;
    out->height_ = height;
    SDL_RenderSetLogicalSize(r, width, height);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return out;
}

std::unique_ptr<Renderer> Renderer::Software(int width, int height, float frameScale) {
    frameScale = std::isfinite(frameScale) ? std::clamp(frameScale, 1.f, 4.f) : 1.f;
    const int frameW = FramePixels(width, frameScale), frameH = FramePixels(height, frameScale);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, frameW, frameH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("No {}x{} drawing surface: {}", frameW, frameH, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        Log::Error("No software renderer: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer());
    out->renderer_ = r;
    out->surface_ = surface;
    out->width_ = width;
    out->height_ = height;
    out->frameScale_ = out->textScale_ = frameScale;
    out->budget_ = size_t(double(kDefaultTextBudget) * double(frameScale) * double(frameScale));
    out->fillThreads_ = RowBands::DefaultThreads();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return out;
}

bool Renderer::SetFrameScale(float scale) {
    scale = std::isfinite(scale) ? std::clamp(scale, 1.f, 4.f) : 1.f;
    if (!surface_) return false;
    if (scale == frameScale_) return true;
    if (scale == refusedScale_) return false;
    const int w = FramePixels(width_, scale), h = FramePixels(height_, scale);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* frame =
        r && presenter_ ? SDL_CreateTexture(presenter_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : nullptr;
    if (!r || (presenter_ && !frame)) {
        Log::Warning("No {}x{} frame ({}); the frame stays at {}x{}", w, h, SDL_GetError(), FrameWidth(), FrameHeight());
        if (r) SDL_DestroyRenderer(r);
        if (surface) SDL_FreeSurface(surface);
        refusedScale_ = scale;
        return false;
    }
    DropText();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    renderer_ = r;
    surface_ = surface;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    if (presenter_) {
        SDL_DestroyTexture(frame_);
        frame_ = frame;
    }
    frameScale_ = textScale_ = scale;
    // Lines hold scale² as many pixels: the same screens keep fitting in the budget.
    SetTextCacheBudget(size_t(double(kDefaultTextBudget) * double(scale) * double(scale)));
    memo_.Forget();
    unchanged_ = inPart_ = false;
    return true;
}

void Renderer::SetFillThreads(int threads) {
    threads = std::clamp(threads, 1, 16);
    if (threads == fillThreads_) return;
    fillThreads_ = threads;
    bands_.reset();
}

Renderer::~Renderer() {
    bands_.reset();
    for (auto& [key, entry] : textCache_)
        if (entry.text.texture) SDL_DestroyTexture(entry.text.texture);
    for (SDL_Texture* t : graveyard_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (frame_) SDL_DestroyTexture(frame_);
    if (presenter_) SDL_DestroyRenderer(presenter_);
}

void Renderer::Clear(Color c) {
    ++frames_;
    if (KeepsFrames()) {
        pendingClear_ = c;
        clearPending_ = true;
        return;
    }
    ClearNow(c);
}

void Renderer::ClearNow(Color c) {
    SDL_Color s = ToSdl(c, 1.f);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, 255);
    SDL_RenderClear(renderer_);
}

void Renderer::Invalidate() { memo_.Forget(); }

namespace {

// Below this many indices in a row of plain batches, waking the workers costs more than it saves.
constexpr size_t kSplitIndices = 6000;

raster::Target Clipped(raster::Target t, const DrawList::Batch& b) {
    if (b.clipped) {
        t.clipX0 = int(std::floor(b.clip.x));
        t.clipY0 = int(std::floor(b.clip.y));
        t.clipX1 = int(std::ceil(b.clip.x + b.clip.w));
        t.clipY1 = int(std::ceil(b.clip.y + b.clip.h));
    }
    return t;
}

// What a batch costs to fill, in indices of plain geometry: a text quad blends its line's
// pixels, about as many as 6 indices of shapes fill every 64 of them.
size_t FillWeight(const DrawList::Batch& b) {
    if (!b.image) return b.indexCount;
    const size_t quads = b.indexCount / 6, pixels = size_t(b.image->width) * size_t(b.image->height);
    return quads * std::max<size_t>(6, pixels / 64 * 6);
}

bool Drawn(const DrawList::Batch& b) { return b.indexCount > 0 && !(b.clipped && (b.clip.w <= 0 || b.clip.h <= 0)); }

}  // namespace

bool Renderer::OwnFill() const {
    return surface_ && !SDL_MUSTLOCK(surface_) && surface_->format->format == SDL_PIXELFORMAT_ARGB8888;
}

void Renderer::FillRun(const raster::Target& target, const DrawList& list, size_t bi, size_t end, uint32_t from,
                       uint32_t to, const std::vector<PixelRect>* rects) {
    const auto& batches = list.Batches();
    // Each batch's part inside [from, to): where a kept layer ends, a batch may be cut in two.
    auto part = [&](const DrawList::Batch& x, uint32_t& first, uint32_t& count) {
        first = std::max(x.firstIndex, from);
        const uint32_t last = std::min(x.firstIndex + x.indexCount, to);
        count = last > first ? last - first : 0;
        return count > 0 && Drawn(x);
    };
    size_t indices = 0;
    for (size_t k = bi; k < end; ++k) indices += FillWeight(batches[k]);
    // Pictures to (re)draw first, one per thread, then the run composites them.
    pictures_.clear();
    pictureBatches_.clear();
    for (size_t k = bi; k < end; ++k) {
        uint32_t first, count;
        if (!part(batches[k], first, count) || batches[k].image) continue;
        raster::PicturesToDraw(Clipped(target, batches[k]), list, first, count, pictures_);
        pictureBatches_.resize(pictures_.size(), k);
    }
    auto drawPicture = [&](int i) {
        raster::DrawPicture(Clipped(target, batches[pictureBatches_[size_t(i)]]), list, pictures_[size_t(i)]);
    };
    if (fillThreads_ > 1 && pictures_.size() > 1) {
        if (!bands_) bands_ = std::make_unique<RowBands>(fillThreads_);
        bands_->Run(int(pictures_.size()), drawPicture);
    } else {
        for (size_t i = 0; i < pictures_.size(); ++i) drawPicture(int(i));
    }
    auto fill = [&](raster::Target t) {
        for (size_t k = bi; k < end; ++k) {
            const DrawList::Batch& x = batches[k];
            uint32_t first, count;
            if (!part(x, first, count)) continue;
            if (x.image)
                raster::DrawImages(Clipped(t, x), list, first, count, *x.image);
            else
                raster::FillList(Clipped(t, x), list, first, count);
        }
    };
    if (rects) {
        // Each rectangle in bands of rows, over the threads when the run is heavy.
        constexpr int kRows = 64;
        struct Piece {
            int x0, x1, y0, y1;
        };
        // Shared with the worker threads: one list, read by all of them.
        std::vector<Piece> pieces;
        for (const PixelRect& r : *rects)
            for (int y = r.y0; y < r.y1; y += kRows) pieces.push_back({r.x0, r.x1, y, std::min(r.y1, y + kRows)});
        auto piece = [&](int i) {
            raster::Target t = target;
            const Piece& p = pieces[size_t(i)];
            t.bandX0 = p.x0, t.bandX1 = p.x1, t.bandY0 = p.y0, t.bandY1 = p.y1;
            fill(t);
        };
        if (fillThreads_ > 1 && indices >= kSplitIndices && pieces.size() > 1) {
            if (!bands_) bands_ = std::make_unique<RowBands>(fillThreads_);
            bands_->Run(int(pieces.size()), piece);
        } else {
            for (size_t i = 0; i < pieces.size(); ++i) piece(int(i));
        }
    } else if (fillThreads_ > 1 && indices >= kSplitIndices) {
        if (!bands_) bands_ = std::make_unique<RowBands>(fillThreads_);
        const int bandCount = 2 * bands_->Threads();
        const int rows = (target.height + bandCount - 1) / bandCount;
        bands_->Run(bandCount, [&](int band) {
            raster::Target t = target;
            t.bandY0 = band * rows;
            t.bandY1 = std::min(target.height, (band + 1) * rows);
            fill(t);
        });
    } else {
        fill(target);
    }
}

namespace {

void FillRects(const raster::Target& t, const std::vector<PixelRect>& rects, uint32_t pixel) {
    for (const PixelRect& r : rects)
        for (int y = r.y0; y < r.y1; ++y) std::fill_n(t.pixels + int64_t(y) * t.pitch + r.x0, r.x1 - r.x0, pixel);
}

void CopyRects(const raster::Target& from, const raster::Target& to, const std::vector<PixelRect>& rects) {
    for (const PixelRect& r : rects)
        for (int y = r.y0; y < r.y1; ++y)
            std::memcpy(to.pixels + int64_t(y) * to.pitch + r.x0, from.pixels + int64_t(y) * from.pitch + r.x0,
                        size_t(r.x1 - r.x0) * 4);
}

}  // namespace

void Renderer::DrawLayered(const DrawList& list, FrameMemo::Change change, const raster::Target& target) {
    if (change == FrameMemo::Change::Same) return;
    const int w = target.width, h = target.height;
    if (layer_.size() != size_t(w) * size_t(h)) {
        layer_.assign(size_t(w) * size_t(h), 0u);
        layerValid_ = false;
    }
    const raster::Target layer{layer_.data(), w, w, h};
    const SDL_Color c = ToSdl(pendingClear_, 1.f);
    const uint32_t clearPixel = SDL_MapRGBA(surface_->format, c.r, c.g, c.b, 255);
    const size_t batches = list.Batches().size();
    const std::vector<PixelRect> whole{PixelRect{0, 0, w, h}};
    if (change == FrameMemo::Change::All) {
        // Drawn in full, the lower layer kept on the way.
        layerItems_ = std::min(layerItems_, memo_.Items());
        const uint32_t split = memo_.ItemStart(layerItems_);
        drawnPixels_ += uint64_t(w) * uint64_t(h);
        FillRects(target, whole, clearPixel);
        FillRun(target, list, 0, batches, 0, split, nullptr);
        CopyRects(target, layer, whole);
        FillRun(target, list, 0, batches, split, UINT32_MAX, nullptr);
        layerValid_ = true;
        layerSlack_ = 0;
        return;
    }
    // Only inside the rectangles. The upper layer starts at the topmost item that changed, so
    // around it (a popup's animated picture, a breathing character) everything underneath is
    // copied instead of filled; changes lower down redraw the lower layer where they are. When
    // the topmost change has been elsewhere for kLayerPatience frames running, the layer is
    // made again at the lowest of those.
    const size_t top = memo_.LastChanged();
    // None yet (the first frames, or only the clear colour kept below): made at once.
    const bool chosen = layerValid_ && layerItems_ > 0;
    bool rebuild = !layerValid_ || (!chosen && top > 0);
    if (chosen && top == layerItems_) {
        layerSlack_ = 0;
    } else if (chosen) {
        lowestTop_ = layerSlack_ == 0 ? top : std::min(lowestTop_, top);
        rebuild = ++layerSlack_ >= kLayerPatience;
    }
    if (rebuild) {
        layerItems_ = chosen ? lowestTop_ : top;
        layerSlack_ = 0;
        FillRects(layer, whole, clearPixel);
        FillRun(layer, list, 0, batches, 0, memo_.ItemStart(layerItems_), nullptr);
        layerValid_ = true;
    } else if (!below_.empty()) {
        FillRects(layer, below_, clearPixel);
        FillRun(layer, list, 0, batches, 0, memo_.ItemStart(layerItems_), &below_);
    }
    inPart_ = true;
    ++partFrames_;
    for (const PixelRect& r : changed_) drawnPixels_ += uint64_t(r.Area());
    CopyRects(layer, target, changed_);
    FillRun(target, list, 0, batches, memo_.ItemStart(layerItems_), UINT32_MAX, &changed_);
}

void Renderer::Draw(const DrawList& list) {
    // Over our own surface, plain-colour batches are filled here; SDL's queue is flushed first
    // so what it still holds (the clear, text) lands underneath.
    const bool ownFill = OwnFill();
    const raster::Target target{ownFill ? static_cast<uint32_t*>(surface_->pixels) : nullptr,
                                ownFill ? surface_->pitch / 4 : 0, ownFill ? surface_->w : 0, ownFill ? surface_->h : 0};
    inPart_ = false;
    if (KeepsFrames()) {
        unchanged_ = false;
        if (!clearPending_) {
            memo_.Forget();  // drawn over whatever is there: no longer a frame we know
            layerValid_ = false;
        } else {
            clearPending_ = false;
            // Every batch ours (no SDL texture): the frame can be kept in two layers.
            const bool layered = ownFill && std::none_of(list.Batches().begin(), list.Batches().end(),
                                                         [](const DrawList::Batch& b) { return b.texture != nullptr; });
            FrameMemo::Change change = memo_.Compare(pendingClear_, list, textGeneration_, surface_->w, surface_->h,
                                                     changed_, layered && layerValid_ ? layerItems_ : 0, &below_);
            // Textures dropped while this list was built were drawn last frame: draw it all.
            if (!graveyard_.empty() || !imageGraveyard_.empty() || !ownFill) change = FrameMemo::Change::All;
            if (change == FrameMemo::Change::Same) {
                unchanged_ = true;
                ++unchangedFrames_;
                return;
            }
            if (layered) {
                SDL_RenderFlush(renderer_);
                DrawLayered(list, change, target);
                EndDraw();
                return;
            }
            // SDL draws its textures unclipped, over whatever is there: such a frame is drawn whole.
            layerValid_ = false;
            drawnPixels_ += uint64_t(surface_->w) * uint64_t(surface_->h);
            ClearNow(pendingClear_);
        }
    }
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(list.Vertices().data());
    const int count = int(list.Vertices().size());
    const auto& batches = list.Batches();
    bool queued = true;
    bool sdlClipped = false;
    for (size_t bi = 0; bi < batches.size();) {
        const DrawList::Batch& b = batches[bi];
        if (!Drawn(b)) {
            ++bi;
            continue;
        }
        if (ownFill && !b.texture) {
            // The plain batches and text lines up to the next SDL texture, in bands of rows over
            // the threads.
            size_t end = bi;
            while (end < batches.size() && !batches[end].texture) ++end;
            if (queued) SDL_RenderFlush(renderer_);
            queued = false;
            FillRun(target, list, bi, end, 0, UINT32_MAX, nullptr);
            bi = end;
            continue;
        }
        ++bi;
        if (b.image) continue;  // a line made for our fill, which this surface does not take
        if (b.clipped || sdlClipped) {
            if (b.clipped) {
                SDL_Rect r{int(std::floor(b.clip.x)), int(std::floor(b.clip.y)), int(std::ceil(b.clip.w)), int(std::ceil(b.clip.h))};
                SDL_RenderSetClipRect(renderer_, &r);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
            sdlClipped = b.clipped;
        }
        // SDL walks every vertex it is given (checking texture coordinates), so hand it only
        // the batch's own range.
        const int* idx = list.Indices().data() + b.firstIndex;
        const auto [lo, hi] = std::minmax_element(idx, idx + b.indexCount);
        if (*lo < 0 || *hi >= count) continue;
        rebased_.resize(b.indexCount);
        for (uint32_t i = 0; i < b.indexCount; ++i) rebased_[i] = idx[i] - *lo;
        SDL_RenderGeometry(renderer_, b.texture, vertices + *lo, *hi - *lo + 1, rebased_.data(), int(b.indexCount));
        queued = true;
    }
    if (sdlClipped) SDL_RenderSetClipRect(renderer_, nullptr);
    EndDraw();
}

void Renderer::EndDraw() {
    // Lines dropped from the text cache while this list was being built die only now.
    if (!graveyard_.empty()) {
        SDL_RenderFlush(renderer_);
        for (SDL_Texture* t : graveyard_) SDL_DestroyTexture(t);
        graveyard_.clear();
    }
    imageGraveyard_.clear();
}

void Renderer::ClearIfPending() {
    if (!clearPending_) return;  // cleared, nothing drawn
    clearPending_ = false;
    memo_.Forget();
    unchanged_ = false;
    inPart_ = false;
    ClearNow(pendingClear_);
}

void Renderer::SetRedrawInPart(bool on) {
    if (on == redrawInPart_ || presenter_) return;
    ClearIfPending();
    redrawInPart_ = on;
    memo_.Forget();
}

void Renderer::Present() {
    ClearIfPending();
    if (!presenter_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    if (unchanged_) return;  // the window still shows this picture
    SDL_RenderFlush(renderer_);
    if (inPart_) {
        for (const PixelRect& r : changed_) {
            const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            SDL_UpdateTexture(frame_, &rect, static_cast<const uint8_t*>(surface_->pixels) + r.y0 * surface_->pitch + r.x0 * 4,
                              surface_->pitch);
        }
    } else {
        SDL_UpdateTexture(frame_, nullptr, surface_->pixels, surface_->pitch);
    }
    int outW = 0, outH = 0;
    if (inPart_ && presenterKeeps_ && SDL_GetRendererOutputSize(presenter_, &outW, &outH) == 0 && outW == surface_->w &&
        outH == surface_->h) {
        // SDL's software renderer draws into the window's own pixels, which still show the
        // last frame: only the rectangles are copied there, pixel for pixel.
        SDL_RenderSetLogicalSize(presenter_, 0, 0);
        for (const PixelRect& r : changed_) {
            const SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            SDL_RenderCopy(presenter_, frame_, &rect, &rect);
        }
        SDL_RenderSetLogicalSize(presenter_, width_, height_);
        SDL_RenderPresent(presenter_);
        return;
    }
    SDL_SetRenderDrawColor(presenter_, 0, 0, 0, 255);
    SDL_RenderClear(presenter_);
    SDL_RenderCopy(presenter_, frame_, nullptr, nullptr);
    SDL_RenderPresent(presenter_);
}

// --- text ---------------------------------------------------------------------------------

int Renderer::QuantizeFontSize(float px) {
    int p = int(std::lround(px));
    if (p <= 24) return std::max(p, 4);
    if (p <= 48) return (p + 1) / 2 * 2;
    return std::min((p + 2) / 4 * 4, 256);
}

float Renderer::TextScaleFor(int outW, int outH, int logicalW, int logicalH) {
    if (outW <= 0 || outH <= 0 || logicalW <= 0 || logicalH <= 0) return 1.f;
    const float fit = std::min(float(outW) / float(logicalW), float(outH) / float(logicalH));
    return std::clamp(std::floor(fit * 4.f) / 4.f, 1.f, 4.f);
}

void Renderer::FitToOutput() {
    int w = 0, h = 0;
    if (presenter_) {
        if (!frameScaleFixed_ && SDL_GetRendererOutputSize(presenter_, &w, &h) == 0)
            SetFrameScale(TextScaleFor(w, h, width_, height_));
        return;
    }
    if (!window_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        textScale_ = 1.f;
        return;
    }
    const float scale = TextScaleFor(w, h, width_, height_);
    if (scale != textScale_) {
        // Lines hold scale² as many pixels: the same screens keep fitting in the budget.
        SetTextCacheBudget(size_t(double(kDefaultTextBudget) * double(scale) * double(scale)));
        textScale_ = scale;
    }
}

void Renderer::SetTextCacheCapacity(size_t entries) {
    capacity_ = std::max<size_t>(entries, 1);
    Evict();
}

void Renderer::SetTextCacheBudget(size_t bytes) {
    budget_ = bytes;
    Evict();
}

namespace {
size_t TextBytes(const TextTexture& t) { return size_t(t.width) * size_t(t.height) * 4; }
}  // namespace

void Renderer::DropText() {
    for (auto& [key, entry] : textCache_)
        if (entry.text.texture) SDL_DestroyTexture(entry.text.texture);
    for (SDL_Texture* t : graveyard_) SDL_DestroyTexture(t);
    textCache_.clear();
    lru_.clear();
    graveyard_.clear();
    imageGraveyard_.clear();
    textBytes_ = 0;
    ++textGeneration_;
}

void Renderer::Evict() {
    while ((textCache_.size() > capacity_ || textBytes_ > budget_) && lru_.size() > 1) {
        auto it = textCache_.find(lru_.back());
        // Lines of the frame being drawn stay, however many: dropping them would make every
        // frame rasterise its text again (a crowd of labels over the budget missed on each).
        // Being the least recent, this one drawn in this frame means all of them were.
        if (it != textCache_.end() && frames_ > 0 && it->second.usedIn == frames_) break;
        if (it != textCache_.end()) {
            if (it->second.text.texture) graveyard_.push_back(it->second.text.texture);
            if (it->second.image) imageGraveyard_.push_back(std::move(it->second.image));
            textBytes_ -= TextBytes(it->second.text);
            textCache_.erase(it);
            ++textGeneration_;
        }
        lru_.pop_back();
    }
}

namespace {

// One stretch of a line drawn with one face.
struct Run {
    FontLibrary::Face face;
    std::string text;
};

// A line is drawn in the face its script asks for, and any character that face lacks in the
// other face when that one has it, so no text goes blank when one font is missing or short of
// a glyph. The Japanese face has no bold either: SDL_ttf widens its glyphs sideways, which turns
// small marks such as the ellipsis's dots into dashes, so in a bold Japanese line the
// characters that are neither ASCII nor Japanese take the Latin face's real bold when it has them.
std::vector<Run> Runs(std::string_view text, FontLibrary& fonts, int pixelSize, bool bold) {
    using Face = FontLibrary::Face;
    // Break marks only tell the wrapper where a line may end: no ink, no width.
    const std::string stripped = LineBreaks::StripMarks(text);
    const std::string_view utf8 = stripped;
    const Face face = FontLibrary::FaceFor(utf8);
    const Face other = face == Face::Latin ? Face::Japanese : Face::Latin;
    // Two fonts at most are asked for here, well inside the library's capacity, so both
    // pointers stay valid through the loop.
    TTF_Font* mainFont = fonts.Get(face, pixelSize, bold, 0);
    TTF_Font* otherFont = nullptr;
    bool otherAsked = false;
    auto has = [&](Face f, uint32_t cp) {
        if (f != face && !otherAsked) {
            otherFont = fonts.Get(other, pixelSize, bold, 0);
            otherAsked = true;
        }
        TTF_Font* font = f == face ? mainFont : otherFont;
        return font && TTF_GlyphIsProvided32(font, cp);
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = std::min(LineBreaks::CodepointLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        const std::string_view ch = utf8.substr(i, n);
        const uint32_t cp = LineBreaks::Codepoint(ch);
        Face f = face;
        if (cp > 0x20) {
            const bool boldMark = bold && face == Face::Japanese && n > 1 && FontLibrary::FaceFor(ch) == Face::Latin;
            if ((boldMark || !has(face, cp)) && has(other, cp)) f = other;
        }
        if (runs.empty() || runs.back().face != f) runs.push_back({f, ""});
        runs.back().text += ch;
        i += n;
    }
    if (runs.empty()) runs.push_back({face, ""});
    return runs;
}

// Where each run of a line starts (x from the left, y from the top so the baselines meet) and
// the line's size, all without outline.
struct RunPlacement {
    std::vector<SDL_Point> at;
    int width = 0, height = 0;
};

bool Place(const std::vector<Run>& runs, FontLibrary& fonts, int pixelSize, bool bold, RunPlacement& out) {
    int ascent = 0;
    for (const Run& r : runs) {
        TTF_Font* font = fonts.Get(r.face, pixelSize, bold, 0);
        if (!font) return false;
        ascent = std::max(ascent, TTF_FontAscent(font));
    }
    int x = 0;
    for (const Run& r : runs) {
        TTF_Font* font = fonts.Get(r.face, pixelSize, bold, 0);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, r.text.c_str(), &w, &h) != 0) return false;
        const int y = ascent - TTF_FontAscent(font);
        out.at.push_back({x, y});
        x += w;
        out.height = std::max(out.height, y + h);
    }
    out.width = x;
    return true;
}

// The line in one colour; `outline` > 0 gives its outlined shape (the outline's own padding
// around the line). Null when a font is missing or rasterising fails.
SDL_Surface* RenderRuns(const std::vector<Run>& runs, FontLibrary& fonts, int pixelSize, bool bold, int outline,
                        SDL_Color color) {
    if (runs.size() == 1) {
        TTF_Font* font = fonts.Get(runs[0].face, pixelSize, bold, outline);
        return font ? TTF_RenderUTF8_Blended(font, runs[0].text.c_str(), color) : nullptr;
    }
    RunPlacement place;
    if (!Place(runs, fonts, pixelSize, bold, place)) return nullptr;
    SDL_Surface* line =
        SDL_CreateRGBSurfaceWithFormat(0, place.width + 2 * outline, place.height + 2 * outline, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!line) return nullptr;
    SDL_FillRect(line, nullptr, 0);
    for (size_t i = 0; i < runs.size(); ++i) {
        TTF_Font* font = fonts.Get(runs[i].face, pixelSize, bold, outline);
        SDL_Surface* part = font ? TTF_RenderUTF8_Blended(font, runs[i].text.c_str(), color) : nullptr;
        if (!part) {
            SDL_FreeSurface(line);
            return nullptr;
        }
        // Fills sit side by side and are copied as they are; outlined runs overlap by their
        // padding, so they are blended.
        SDL_SetSurfaceBlendMode(part, outline > 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_Rect to{place.at[i].x, place.at[i].y, part->w, part->h};
        SDL_BlitSurface(part, nullptr, line, &to);
        SDL_FreeSurface(part);
    }
    return line;
}

// The line's pixels for our own fill, as SDL would have held them in a texture.
std::unique_ptr<TextImage> ToImage(SDL_Surface* line) {
    SDL_Surface* argb = line->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? line
                            : SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    if (SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) != 0) {
        if (argb != line) SDL_FreeSurface(argb);
        return nullptr;
    }
    auto out = std::make_unique<TextImage>();
    out->width = argb->w;
    out->height = argb->h;
    out->pixels.resize(size_t(argb->w) * size_t(argb->h));
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(out->pixels.data() + size_t(y) * size_t(argb->w),
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch), size_t(argb->w) * 4);
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    if (argb != line) SDL_FreeSurface(argb);
    return out;
}

}  // namespace

Vec2 Renderer::MeasureText(std::string_view utf8, int pixelSize, const TextStyle& style) {
    if (utf8.empty()) return {};
    const std::vector<Run> runs = Runs(utf8, fonts_, pixelSize, style.bold);
    int w = 0, h = 0;
    if (runs.size() == 1) {
        TTF_Font* font = fonts_.Get(runs[0].face, pixelSize, style.bold, 0);
        if (!font) return {};
        if (TTF_SizeUTF8(font, runs[0].text.c_str(), &w, &h) != 0) return {};
    } else {
        RunPlacement place;
        if (!Place(runs, fonts_, pixelSize, style.bold, place)) return {};
        w = place.width;
        h = place.height;
    }
    int o = int(std::lround(std::max(0.f, style.outlineWidth)));
    return {float(w + 2 * o), float(h + 2 * o)};
}

const TextTexture* Renderer::Text(std::string_view utf8, int pixelSize, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 512);
    int outline = int(std::lround(std::clamp(style.outlineWidth, 0.f, 64.f)));
    // Alpha is applied at draw time, so fades share one texture.
    std::string key(utf8);
    key += '\x1f';
    key += std::to_string(pixelSize) + (style.bold ? "b" : "r") + std::to_string(outline) + ":" +
           std::to_string(Pack(style.color.WithAlpha(1))) + ":" +
           std::to_string(outline ? Pack(style.outlineColor.WithAlpha(1)) : 0u);
    if (auto it = textCache_.find(key); it != textCache_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        it->second.usedIn = frames_;
        return it->second.text.texture || it->second.text.image ? &it->second.text : nullptr;
    }

    const std::vector<Run> runs = Runs(utf8, fonts_, pixelSize, style.bold);
    TextTexture result;
    result.pixelSize = pixelSize;
    std::unique_ptr<TextImage> lineImage;
    if (fonts_.Get(runs[0].face, pixelSize, style.bold, 0)) {
        SDL_Surface* fill = RenderRuns(runs, fonts_, pixelSize, style.bold, 0, ToSdl(style.color, 1.f));
        SDL_Surface* image = fill;
        if (fill && outline > 0) {
            SDL_Surface* back = RenderRuns(runs, fonts_, pixelSize, style.bold, outline, ToSdl(style.outlineColor, 1.f));
            if (back) {
                SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
                SDL_Rect at{outline, outline, fill->w, fill->h};
                SDL_BlitSurface(fill, nullptr, back, &at);
                SDL_FreeSurface(fill);
                image = back;
            }
        }
        if (image && OwnFill()) {
            lineImage = ToImage(image);
            SDL_FreeSurface(image);
            if (lineImage) {
                result.image = lineImage.get();
                result.width = lineImage->width;
                result.height = lineImage->height;
            }
        } else if (image) {
            result.texture = SDL_CreateTextureFromSurface(renderer_, image);
            result.width = image->w;
            result.height = image->h;
            SDL_FreeSurface(image);
            if (result.texture) {
                SDL_SetTextureBlendMode(result.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(result.texture, SDL_ScaleModeLinear);
            }
        }
        if (!result.texture && !result.image) Log::Warning("Text \"{}\" could not be rasterised: {}", std::string(utf8), TTF_GetError());
    }
    ++textGeneration_;
    lru_.push_front(key);
    auto [it, inserted] = textCache_.emplace(key, CacheEntry{result, lru_.begin(), std::move(lineImage), frames_});
    textBytes_ += TextBytes(result);
    Evict();
    // Eviction only drops from the back, and this entry is at the front.
    return it->second.text.texture || it->second.text.image ? &it->second.text : nullptr;
}

// --- read back --------------------------------------------------------------------------

SDL_Surface* Renderer::ReadPixels() {
    ClearIfPending();
    int w = width_, h = height_;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Read the whole output, letterbox bars included, whatever the logical size.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderSetViewport(renderer_, nullptr);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch);
    if (window_) SDL_RenderSetLogicalSize(renderer_, width_, height_);
    if (rc != 0) {
        Log::Error("Reading the frame back failed: {}", SDL_GetError());
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

bool Renderer::SavePNG(const std::string& path) {
    SDL_Surface* s = ReadPixels();
    if (!s) return false;
    std::string error;
    const bool ok = PngWriter::WriteArgb(path, static_cast<const uint32_t*>(s->pixels), s->w, s->h, s->pitch, error);
    SDL_FreeSurface(s);
    if (!ok) Log::Error("Screenshot {} could not be written: {}", path, error);
    return ok;
}

// --- RenderContext text --------------------------------------------------------------------

namespace {
// Local units per texture pixel for a line rasterised at `pixelSize` standing for `size` units.
float UnitsPerPixel(float size, int pixelSize) { return pixelSize > 0 ? size / float(pixelSize) : 0.f; }
}  // namespace

Vec2 RenderContext::MeasureText(std::string_view text, float size, const TextStyle& style) const {
    if (!renderer || text.empty() || size <= 0) return {};
    int px = Renderer::QuantizeFontSize(size * pixelsPerUnit);
    Vec2 m = renderer->MeasureText(text, px, style);
    return m * UnitsPerPixel(size, px);
}

Vec2 RenderContext::DrawText(std::string_view text, float size, const TextStyle& style, const Affine2& localToView,
                             Vec2 pivot) const {
    if (!renderer || text.empty() || size <= 0) return {};
    const Affine2 m = view * localToView;
    const float onScreen = size * DrawList::PixelScale(m);
    if (onScreen < 1.f) return {};
    const int px = Renderer::QuantizeFontSize(onScreen * renderer->TextScale());
    // The outline is in logical pixels like the rest: as thick on a scaled frame.
    TextStyle scaled = style;
    scaled.outlineWidth *= renderer->TextScale();
    const TextTexture* t = renderer->Text(text, px, scaled);
    if (!t) return {};
    const float upp = UnitsPerPixel(size, px);
    const Vec2 box{float(t->width) * upp, float(t->height) * upp};
    const float left = -pivot.x * box.x, right = left + box.x;
    float top, bottom;
    if (yUp) {
        top = pivot.y * box.y;
        bottom = top - box.y;
    } else {
        top = -pivot.y * box.y;
        bottom = top + box.y;
    }
    const Vec2 corners[4] = {m.Apply({left, top}), m.Apply({right, top}), m.Apply({right, bottom}),
                             m.Apply({left, bottom})};
    if (t->image)
        list.AddImageQuad(t->image, corners, Color(1, 1, 1, style.color.a) * tint);
    else
        list.AddTexturedQuad(t->texture, corners, Color(1, 1, 1, style.color.a) * tint);
    return box;
}

// --- sorting layers ---------------------------------------------------------------------

int SortingLayer::FromName(std::string_view name) {
    if (name == "Background") return Background;
    if (name == "Entity") return Entity;
    if (name == "Effect") return Effect;
    if (name == "Foreground") return Foreground;
    return Default;
}

}  // namespace engine
