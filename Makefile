# Spire Siege — the two commands of the README:
#   make play   installs what is missing, builds and starts the game
#   make test   installs what is missing, builds with ASan/UBSan and runs every test
# Other targets: build (no package installation), bench, bench-report, fuzz, install (PREFIX=...), deb,
#   clean, web (the browser page in build-web/) and web-test (it played in headless Chromium).

BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
TEST_DIR ?= build-test
JOBS ?= $(shell nproc)
CMAKE ?= cmake

PREFIX ?= /usr/local

DEB_DIR ?= build-deb

WEB_DIR ?= build-web
WEB_CMAKE_DIR ?= build-web-cmake
export NODE_PATH ?= /usr/share/nodejs
export EMSDK_PYTHON ?= /usr/bin/python3

.PHONY: all deps build play test bench bench-report fuzz install deb pot clean web web-test web-in-test

all: build

deps:
	@./scripts/install-deps.sh

# Builds with what is installed; `make deps` (or play/test) installs what is missing.
build:
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

# Playing needs neither the tests nor their packages.
PLAY_DIR ?= build-play
play: deps
	$(CMAKE) -S . -B $(PLAY_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF
	$(CMAKE) --build $(PLAY_DIR) -j $(JOBS) --target spiresiege
	./$(PLAY_DIR)/spiresiege $(ARGS)

test: deps
	$(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DSS_SANITIZE=ON -DSS_WERROR=ON -DSS_BENCHMARKS=OFF
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)
	@./scripts/fuzz.sh smoke
	@$(MAKE) --no-print-directory web-in-test

# The browser build's part of make test. WEB_TEST=auto (the default) runs it when emcc and
# chromium are installed, the web libraries are already built (a first build of them costs
# about 15 minutes of processor time) and at least four processors are ours: compiling the game
# for the browser takes about 4.5 minutes on two, which would carry make test past its 20 minutes
# there. WEB_TEST=1 runs it whatever it costs, WEB_TEST=0 never.
WEB_TEST ?= auto
WEB_SKIPPED = make test: the browser build is not tested
web-in-test:
	@if [ "$(WEB_TEST)" = 0 ]; then echo "$(WEB_SKIPPED) (WEB_TEST=0)"; \
	elif ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then \
	    echo "$(WEB_SKIPPED): emscripten or chromium is missing (scripts/install-deps.sh installs them; then make web && make web-test)"; \
	    [ "$(WEB_TEST)" = auto ]; \
	elif [ "$(WEB_TEST)" = auto ] && ! ./scripts/build-web-deps.sh --check >/dev/null 2>&1; then \
	    echo "$(WEB_SKIPPED): its libraries are not built yet (make web && make web-test builds them once and tests it; WEB_TEST=1 makes make test do it)"; \
	elif [ "$(WEB_TEST)" = auto ] && [ "$$(nproc)" -lt 4 ]; then \
	    echo "$(WEB_SKIPPED): only $$(nproc) processors, too few to build it within make test's time (make web && make web-test tests it; WEB_TEST=1 makes make test do it)"; \
	else $(MAKE) --no-print-directory web web-test ICON_GAME=$(TEST_DIR)/spiresiege-game; fi

bench: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSS_BENCHMARKS=ON
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target spiresiege_bench
	./$(BUILD_DIR)/spiresiege_bench

# Every figure of the README's performance table beside its reference, in one run, and the
# table rewritten from that output (RUNS repetitions; the machine's load is printed with it).
RUNS ?= 5
bench-report:
	@./scripts/install-deps.sh --bench
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSS_BENCHMARKS=ON
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target spiresiege spiresiege-game spiresiege_bench spiresiege_idle_reference spiresiege_bare_process
	/usr/bin/python3 scripts/bench-report.py $(BUILD_DIR) --readme README.md --runs $(RUNS)

install: build
	$(CMAKE) --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, built from a copy of the tracked (and new, not ignored) files in
# $(DEB_DIR)/src, so the .deb and lintian's report land in $(DEB_DIR)/, not beside the checkout.
deb:
	@./scripts/install-deps.sh --deb
	rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/src
	git ls-files -co --exclude-standard -z | tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C $(DEB_DIR)/src
	cd $(DEB_DIR)/src && DEB_BUILD_OPTIONS="parallel=$(JOBS)" dpkg-buildpackage -us -uc -b
	lintian --fail-on error $(DEB_DIR)/*.changes
	@ls $(DEB_DIR)/*.deb

# The translators' template, from the English catalogue (also written by every build).
pot:
	mkdir -p $(BUILD_DIR)/locale
	python3 scripts/po-tools.py pot assets/locale/en.po $(BUILD_DIR)/locale/spiresiege.pot

fuzz: deps
	./scripts/fuzz.sh long

# The browser build: libraries from Debian's sources built once into a cache outside the
# tree (scripts/build-web-deps.sh), then the game with emscripten into $(WEB_DIR). Its icons are
# drawn by the desktop game (ICON_GAME, else $(BUILD_DIR)/spiresiege-game, built when needed).
web:
	@command -v emcc >/dev/null || { echo "make web: emcc is missing (apt-get install emscripten)"; exit 1; }
	@game="$(ICON_GAME)"; \
	if [ -z "$$game" ]; then \
	    echo "make web: the desktop game draws the icons ($(BUILD_DIR)/spiresiege-game)"; \
	    { [ -f $(BUILD_DIR)/CMakeCache.txt ] || $(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null; } && \
	    $(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target spiresiege-game >/dev/null || exit 1; \
	    game=$(BUILD_DIR)/spiresiege-game; fi; \
	mkdir -p $(WEB_DIR) && export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0; \
	"$$game" render-icon 192 $(WEB_DIR)/icon-192.png && "$$game" render-icon 512 $(WEB_DIR)/icon-512.png && \
	"$$game" render-icon --full-bleed 512 $(WEB_DIR)/icon-maskable-512.png
	@deps=$$(JOBS=$(JOBS) ./scripts/build-web-deps.sh | tail -1) && \
	emcmake $(CMAKE) -S . -B $(WEB_CMAKE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	    -DSS_WEB_DEPS="$$deps" -DSS_WEB_OUT="$(abspath $(WEB_DIR))" >/dev/null && \
	$(CMAKE) --build $(WEB_CMAKE_DIR) -j $(JOBS) --target spiresiege-web
	@/usr/bin/python3 scripts/web-page.py src/engine/platform/web $(WEB_DIR)

# The page played in headless Chromium on 127.0.0.1 (scripts/web-test.py); screenshots go to
# $(WEB_SHOTS) when it is set.
web-test:
	/usr/bin/python3 scripts/web-test.py --page $(WEB_DIR) $(if $(WEB_SHOTS),--shots $(WEB_SHOTS))

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(PLAY_DIR) build-fuzz $(DEB_DIR) $(WEB_DIR) $(WEB_CMAKE_DIR)
