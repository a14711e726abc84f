// The floor under the idle window's figure: a bare SDL program that opens a 540×960 window the
// way the game's software window does (plain shared-memory surface, SDL's software renderer, one
// streaming texture) and presents the same unchanged frame at 60 Hz for N frames.
//   spiresiege_idle_reference [FRAMES]     (default 600, 10 s)
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("idle reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* frame =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 540, 960) : nullptr;
    if (!frame) return 1;
    std::vector<uint32_t> pixels(540 * 960);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    SDL_UpdateTexture(frame, nullptr, pixels.data(), 540 * 4);
    const double period = 1.0 / 60.0, tick = 1.0 / double(SDL_GetPerformanceFrequency());
    double next = double(SDL_GetPerformanceCounter()) * tick;
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += period;
        const double wait = next - double(SDL_GetPerformanceCounter()) * tick;
        if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
    }
    SDL_DestroyTexture(frame);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
