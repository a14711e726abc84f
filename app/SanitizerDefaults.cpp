// Sanitizer defaults for the game and the test binary. System libraries keep some process-lifetime caches
// (fontconfig's configuration, SDL's driver state) that leak checking would report; our own
// allocations stay checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libSDL2_ttf-2.0.so\n"
           "leak:libSDL2_mixer-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libX11.so\n";
}
