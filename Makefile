# Vexa: build, run, test and benchmark. The results go to build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: build run test bench clean deps configure windows

configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The build's progress goes to standard error, so that the engine's banner is the first line on
# standard output.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) >&2
	@exec $(BUILD_DIR)/engine64

deps:
	@bash scripts/install-deps.sh

# The Windows programs, cross-compiled with mingw-w64 and linked statically: engine64.exe for x86-64
# and engine32.exe for i386, both in $(BUILD_DIR)/windows.
WINDOWS_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_32=OFF

windows:
	@cmake -S . -B $(BUILD_DIR)/windows-64 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake \
		$(WINDOWS_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)/windows-64 -j $(JOBS)
	@cmake -S . -B $(BUILD_DIR)/windows-32 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
		$(WINDOWS_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)/windows-32 -j $(JOBS)
	@mkdir -p $(BUILD_DIR)/windows
	@cp $(BUILD_DIR)/windows-64/engine64.exe $(BUILD_DIR)/windows-32/engine32.exe $(BUILD_DIR)/windows/

# The Windows programs are built for the tests whenever the cross compilers are there (the
# dependency step installs them where it can); their tests skip when they are missing.
test: deps build
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null; \
	then $(MAKE) --no-print-directory windows; \
	else echo "mingw-w64 compilers not found: the Windows programs are not built" >&2; fi
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The search bench on one thread (its node total is the search's signature), then the speed of
# move generation: leaves per second of two perft runs. BENCH_FLAGS passes --depth, --threads, --hash.
BENCH_FLAGS ?=
PERFT_RUNS = "6 startpos" \
	"5 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

bench: build
	@$(BUILD_DIR)/vexa-bench --file bench/positions.txt $(BENCH_FLAGS)
	@for run in $(PERFT_RUNS); do \
		set -- $$run; depth=$$1; shift; \
		start=$$(date +%s%N); leaves=$$($(BUILD_DIR)/vexa-perft $$depth "$$@") || exit 1; end=$$(date +%s%N); \
		ms=$$(( (end - start) / 1000000 )); \
		echo "perft $$depth $$*: leaves $$leaves time $$ms leaves/s $$(( leaves * 1000 / (ms > 0 ? ms : 1) ))"; \
	done

# Programs tuned for this machine's processor, in build-native/; they may not run on another one.
.PHONY: native
native:
	@cmake -S . -B build-native -DCMAKE_BUILD_TYPE=Release -DVEXA_NATIVE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-native -j $(JOBS)

# How long the book tool takes to make a book from 100000 generated games.
.PHONY: bench-book
bench-book: build
	@bash tools/bench-book.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-native
