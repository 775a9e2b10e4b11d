# Quick start: `make run` builds both programs and starts tarnok64;
# `make test` builds everything and runs every test: the normal build, the
# sanitizer build and a short fuzzing run.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST = ctest -j $(JOBS) --output-on-failure --timeout 1500

.PHONY: all deps build run test test-normal test-sanitize test-fuzz bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/tarnok64

test: test-normal test-sanitize test-fuzz

test-normal: build
	@cd $(BUILD_DIR) && $(CTEST)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNOK_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(CTEST)

test-fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DTARNOK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@cd $(FUZZ_DIR) && $(CTEST)

# The benchmark table of both builds, run by hand (docs/performance.md).
bench: build
	@$(BUILD_DIR)/tarnok_bench64
	@echo
	@$(BUILD_DIR)/tarnok_bench32

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
