# Spire Siege — the two commands of the README:
#   make play   installs what is missing, builds and starts the game
#   make test   installs what is missing, builds with ASan/UBSan and runs every test
# Other targets: build (no package installation), bench, bench-report, fuzz, install (PREFIX=...), deb, clean.

BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
TEST_DIR ?= build-test
JOBS ?= $(shell nproc)
CMAKE ?= cmake

PREFIX ?= /usr/local

DEB_DIR ?= build-deb

.PHONY: all deps build play test bench bench-report fuzz install deb pot clean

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
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target spiresiege spiresiege-game spiresiege_bench spiresiege_idle_reference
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

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(PLAY_DIR) build-fuzz $(DEB_DIR)
