# Quick start: `make run` builds both programs and starts tarnok64;
# `make test` builds everything and runs every test: the normal build, the
# sanitizer build and a short fuzzing run.
#
# `make install` puts the programs, the manual page and xboard's engine-list
# entry under PREFIX (DESTDIR honoured; BOOK=/path/to/book.bin adds a shared
# book); `make uninstall` removes every file that the installs from this
# build tree put in place.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
THREAD_DIR ?= build-thread
FUZZ_DIR ?= build-fuzz
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BOOK ?=
CTEST = ctest -j $(JOBS) --output-on-failure --timeout 1500
# The installed book's path is compiled in, so every configure of the build
# tree names the prefix; BOOK only decides whether a book is installed.
CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$(PREFIX)" \
            -DTARNOK_BOOK="$(BOOK)"

.PHONY: all deps deps-test train-deps build run test test-normal test-sanitize test-thread test-fuzz bench install uninstall clean

all: build

# What building needs; the test tools come with `make test` only.
deps:
	@scripts/install-deps.sh build

deps-test:
	@scripts/install-deps.sh test

# What the network's trainer needs (tools/train/README.md); not part of `make test`.
train-deps:
	@scripts/install-deps.sh train

build: deps
	@$(CONFIGURE) -DTARNOK_PROGRAMS_ONLY=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/tarnok64

test: test-normal test-sanitize test-thread test-fuzz

test-normal: deps-test
	@$(CONFIGURE) -DTARNOK_PROGRAMS_ONLY=OFF >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && $(CTEST)

test-sanitize: deps-test
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNOK_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(CTEST)

# The code that threads share, under ThreadSanitizer: the stop request, the
# front-end modes, which read their input on a thread of their own, the
# searches on several threads and the table they share.
THREAD_TESTS = '^(Search\.|TranspositionTable\.Shared)|/(Listening|Uci|XboardMode|XboardBook|SeveralLines)\..*/tarnok64'
test-thread: deps-test
	@cmake -S . -B $(THREAD_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNOK_THREAD_SANITIZE=ON >/dev/null
	@cmake --build $(THREAD_DIR) -j $(JOBS) --target unit_tests blackbox_tests tarnok64 tarnok32
	@cd $(THREAD_DIR) && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -R $(THREAD_TESTS)

test-fuzz: deps-test
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DTARNOK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@cd $(FUZZ_DIR) && $(CTEST)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR)
	@scripts/installed-files.sh add $(BUILD_DIR)/installed-files.txt $(BUILD_DIR)/install_manifest.txt "$(DESTDIR)"

uninstall:
	@scripts/installed-files.sh remove $(BUILD_DIR)/installed-files.txt

# The benchmark table of both builds and the time to depth on 1, 2, 4 and 8
# threads of both profiles, run by hand (docs/performance.md); a tree of its own, without the tests.
bench: deps
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNOK_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target tarnok_bench64 tarnok_bench32 network_bench64 network_bench32
	@$(BENCH_DIR)/tarnok_bench64
	@echo
	@$(BENCH_DIR)/tarnok_bench32
	@echo
	@$(BENCH_DIR)/network_bench64
	@echo
	@$(BENCH_DIR)/network_bench32
	@echo
	@$(BENCH_DIR)/tarnok_bench64 threads classic
	@echo
	@$(BENCH_DIR)/tarnok_bench64 threads strong 5

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(THREAD_DIR) $(FUZZ_DIR) $(BENCH_DIR)
