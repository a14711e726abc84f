# Spire Siege — the two commands of the README:
#   make play   installs what is missing, builds and starts the game
#   make test   installs what is missing, builds with ASan/UBSan and runs every test
# Other targets: build, bench, fuzz, clean.

BUILD_TYPE ?= RelWithDebInfo
BUILD_DIR ?= build
TEST_DIR ?= build-test
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all deps build play test bench fuzz clean

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

play: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target spiresiege
	./$(BUILD_DIR)/spiresiege $(ARGS)

test: deps
	$(CMAKE) -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DSS_SANITIZE=ON -DSS_WERROR=ON -DSS_BENCHMARKS=OFF
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)
	@./scripts/fuzz.sh smoke

bench: build
	./$(BUILD_DIR)/spiresiege_bench

fuzz: deps
	./scripts/fuzz.sh long

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) build-fuzz
