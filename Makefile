# Vexa: build, run, test and benchmark. The results go to build/.
BUILD_DIR ?= build
# The build's jobs (compiles, and the link-time optimisation's jobs in each link); all processors
# by default: `make build JOBS=4` keeps to four.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Seconds per fuzz program: a short run in `make test`, a longer one in `make fuzz`.
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_SECONDS ?= 60

# The sanitized builds: optimised lightly, with assertions and debug information, 64-bit only.
SANITIZED_WERROR ?=
SANITIZED_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DVEXA_BUILD_32=OFF \
	$(SANITIZED_WERROR)
FUZZ_DIR = $(BUILD_DIR)/fuzz
FUZZ_TARGETS = $(patsubst fuzz/corpus/%,%,$(wildcard fuzz/corpus/*))

.PHONY: build run test check format format-check bench clean deps configure fetch-fathom windows dist exe
.PHONY: install uninstall deb
.PHONY: asan tsan test-asan test-tsan fuzz-build fuzz-smoke fuzz
.PHONY: web serve-web test-web lint-web

# `make EXE=NAME [CXX=COMPILER]`, as distributed testers build an engine: only the engine program
# (Release, without the tests, the tools or the i386 program), copied to ./NAME, built with the
# compiler given (else CMake's choice) in a build folder of that compiler's own. Without EXE the
# first rule below stays what `make` does.
ifdef EXE
.DEFAULT_GOAL := exe
endif
EXE_CXX = $(if $(filter default,$(origin CXX)),,$(CXX))
EXE_BUILD_DIR = $(BUILD_DIR)/exe-$(if $(EXE_CXX),$(notdir $(EXE_CXX)),default)

# The endgame tables' source (the fathom library) is fetched into .deps/fathom when it is missing,
# root or not (scripts/fetch-fathom.sh); when it cannot be had, the reason is kept in
# .deps/fathom-missing.txt (`make deps` tries again) and the build says so in its last line.
FATHOM_MISSING = .deps/fathom-missing.txt
fetch-fathom:
	@$(if $(findstring VEXA_FATHOM_SOURCE,$(CMAKE_FLAGS)),true,\
	  [ -f $(FATHOM_MISSING) ] || bash scripts/fetch-fathom.sh || true)

TABLES_NOTICE = grep -q '^VEXA_TABLEBASES_BUILT:INTERNAL=ON' $(BUILD_DIR)/CMakeCache.txt || \
	echo "no endgame tables in these programs: $$(cat $(FATHOM_MISSING) 2>/dev/null || echo 'no fathom source') \
(the README's Quick start says what to do)"

configure: fetch-fathom
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVEXA_LTO_JOBS=$(JOBS) $(CMAKE_FLAGS) >/dev/null

exe:
	@[ -n "$(EXE)" ] || { echo "usage: make EXE=NAME [CXX=COMPILER]" >&2; exit 2; }
	@cmake -S . -B $(EXE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVEXA_LTO_JOBS=$(JOBS) -DVEXA_BUILD_TESTS=OFF \
		-DVEXA_BUILD_32=OFF \
		$(if $(EXE_CXX),-DCMAKE_CXX_COMPILER=$(EXE_CXX)) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(EXE_BUILD_DIR) -j $(JOBS) --target engine64
	@cp $(EXE_BUILD_DIR)/engine64 $(EXE)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@$(TABLES_NOTICE) >&2

# The build's progress goes to standard error, so that the engine's banner is the first line on
# standard output.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) >&2
	@$(TABLES_NOTICE) >&2
	@exec $(BUILD_DIR)/engine64

deps:
	@bash scripts/install-deps.sh

# The Windows programs, cross-compiled with mingw-w64 and linked statically: engine64.exe for x86-64
# and engine32.exe for i386, both in $(BUILD_DIR)/windows.
WINDOWS_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DVEXA_LTO_JOBS=$(JOBS) -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_32=OFF

windows:
	@cmake -S . -B $(BUILD_DIR)/windows-64 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake \
		$(WINDOWS_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)/windows-64 -j $(JOBS)
	@cmake -S . -B $(BUILD_DIR)/windows-32 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
		$(WINDOWS_CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)/windows-32 -j $(JOBS)
	@mkdir -p $(BUILD_DIR)/windows
	@cp $(BUILD_DIR)/windows-64/engine64.exe $(BUILD_DIR)/windows-32/engine32.exe $(BUILD_DIR)/windows/

# The release archives, one per platform, in $(BUILD_DIR)/dist (scripts/make-dist.py), then their
# test: each unpacked into an empty folder runs there (the Windows programs under wine).
dist: build windows
	@python3 scripts/make-dist.py --build $(BUILD_DIR)
	@python3 tests/dist/test_archives.py --build $(BUILD_DIR) --data tests/data

# Installs what `make build` built: the engine as $(BINDIR)/vexa (engine32 as vexa32 where built),
# every tool build/vexa-NAME, the README and GUI notes in $(DOCDIR) and the manual page vexa(6), all
# under DESTDIR (scripts/install.sh); `make uninstall` removes exactly what it installed.
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
MANDIR ?= $(PREFIX)/share/man
DOCDIR ?= $(PREFIX)/share/doc/vexa
INSTALL_DIRS = "$(DESTDIR)" "$(BINDIR)" "$(MANDIR)" "$(DOCDIR)"

install:
	@bash scripts/install.sh install $(BUILD_DIR) $(INSTALL_DIRS)

uninstall:
	@bash scripts/install.sh uninstall $(BUILD_DIR) $(INSTALL_DIRS)

# The Debian packages of the build in $(BUILD_DIR)/deb (scripts/make-deb.py): vexa_VERSION_amd64.deb,
# and vexa_VERSION_i386.deb where engine32 is built, with the programs in /usr/games.
deb: build
	@python3 scripts/make-deb.py --build $(BUILD_DIR)

# The fuzz programs need clang++ with its libFuzzer runtime: this probe links an empty one.
HAVE_LIBFUZZER = echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' | \
	clang++ -fsanitize=fuzzer -x c++ - -o /dev/null >/dev/null 2>&1

# Everything. The dependency step installs what is missing when run as root, and otherwise only
# reports it. The Windows programs are built for the tests whenever the cross compilers are there;
# their tests skip when they (or wine) are missing; with them, the release archives are made and
# tested (make dist) before the suite. After the whole suite: the same tests on the
# address and undefined-behaviour sanitizer build, a multi-thread session on the thread sanitizer
# build and a short run of every fuzz program (skipped, with one line, without libFuzzer).
# The suite's own builds treat warnings as errors, and the sources must be formatted.
test: CMAKE_FLAGS += -DVEXA_WERROR=ON
test: deps format-check build
	@if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null; \
	then $(MAKE) --no-print-directory dist; \
	else echo "mingw-w64 compilers not found: the Windows programs and the archives are not built" >&2; fi
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-web
	@$(MAKE) --no-print-directory test-asan test-tsan SANITIZED_WERROR=-DVEXA_WERROR=ON
	@if $(HAVE_LIBFUZZER); then $(MAKE) --no-print-directory fuzz-smoke; \
	else echo "clang++ with libFuzzer not found: the fuzz programs are not run" >&2; fi

# The browser build in $(BUILD_DIR)/web: the engine compiled by Debian's emscripten (the threaded
# and the one-thread form, in $(BUILD_DIR)/web-build) and the page (web/assemble.sh). emcc runs its
# JavaScript helpers with the machine's node, which finds Debian's node modules only through
# NODE_PATH when it is not Debian's own node.
WEB_ENV = NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8000

web:
	@command -v emcc >/dev/null || { echo "emcc not found (Debian's emscripten): no browser build" >&2; exit 1; }
	@$(WEB_ENV) emcmake cmake -S . -B $(BUILD_DIR)/web-build -DCMAKE_BUILD_TYPE=Release -DVEXA_LTO=OFF \
	  -DVEXA_BUILD_TESTS=OFF >/dev/null 2>&1 || { echo "the browser build could not be configured" >&2; exit 1; }
	@$(WEB_ENV) cmake --build $(BUILD_DIR)/web-build -j $(JOBS) 2>&1 | grep -v -e Wpthreads-mem-growth -e '^\[' -e 'ing directory' || true
	@test -f $(BUILD_DIR)/web-build/vexa-threads.wasm && test -f $(BUILD_DIR)/web-build/vexa-single.wasm
	@bash web/assemble.sh $(BUILD_DIR)

# Serves $(BUILD_DIR)/web on localhost with the headers that give the page threads.
serve-web: web
	@python3 scripts/serve-web.py --dir $(BUILD_DIR)/web --port $(WEB_PORT)

# The engine and the page in headless Chromium (Debian's), driven by playwright-core; skipped, with
# one line, without emscripten or Chromium. engine64 is the reference for the engine's lines.
test-web:
	@if ! command -v emcc >/dev/null; then echo "emcc not found (emscripten): the browser tests are skipped" >&2; \
	elif ! command -v chromium >/dev/null; then echo "chromium not found: the browser tests are skipped" >&2; \
	else $(MAKE) --no-print-directory web && \
	  VEXA_BUILD=$(BUILD_DIR) node --test tests/web/test_web.mjs; fi

# The page's JavaScript through eslint (web/lint.sh), a part of the format check; skipped, with one
# line, without npm or its registry.
format-check: lint-web
lint-web:
	@bash web/lint.sh $(BUILD_DIR)

# The release build and its unit and whole-program tests, nothing else: a few minutes.
check: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Formats every C++ file of the sources, tools, tests, fuzz programs and browser engine in place
# (.clang-format).
FORMAT_FILES = $(shell find src tools tests fuzz web/engine -name '*.cpp' -o -name '*.h')

format:
	@clang-format -i $(FORMAT_FILES)

# Fails, naming the places, when `make format` would change a file.
format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES)

asan:
	@cmake -S . -B $(BUILD_DIR)/asan $(SANITIZED_FLAGS) -DVEXA_SANITIZE=address,undefined,float-cast-overflow >/dev/null
	@cmake --build $(BUILD_DIR)/asan -j $(JOBS)

tsan:
	@cmake -S . -B $(BUILD_DIR)/tsan $(SANITIZED_FLAGS) -DVEXA_SANITIZE=thread -DVEXA_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_DIR)/tsan -j $(JOBS) --target engine64 vexa-perft

test-asan: asan
	@cd $(BUILD_DIR)/asan && ctest --output-on-failure -j $(JOBS)

# The stress session, and many threads probing the endgame tables from a cold start.
test-tsan: tsan
	@TSAN_OPTIONS=halt_on_error=1:exitcode=88:second_deadlock_stack=1 \
	  python3 tests/uci/test_stress.py --build $(BUILD_DIR)/tsan --data tests/data
	@TSAN_OPTIONS=halt_on_error=1:exitcode=88:second_deadlock_stack=1 \
	  python3 tests/uci/test_tablebase_load.py --build $(BUILD_DIR)/tsan --data tests/data ThreadsFromCold

fuzz-build:
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ $(SANITIZED_FLAGS) -DVEXA_FUZZ=ON \
	  -DVEXA_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_programs

# Each program starts from its seed corpus in fuzz/corpus/NAME (read only), with the words of
# fuzz/dict/NAME.dict where there is one; what it finds goes to
# $(FUZZ_DIR)/work/NAME, and a failing input to $(FUZZ_DIR)/artifacts/.
define fuzz_run
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/work/$$t $(FUZZ_DIR)/artifacts; \
	  echo "fuzz_$$t: $(1) s"; \
	  dict=; [ -f fuzz/dict/$$t.dict ] && dict=-dict=fuzz/dict/$$t.dict; \
	  $(FUZZ_DIR)/fuzz_$$t $(FUZZ_DIR)/work/$$t fuzz/corpus/$$t $$dict -max_total_time=$(1) \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- -print_final_stats=0 >$(FUZZ_DIR)/$$t.log 2>&1 \
	    || { tail -n 60 $(FUZZ_DIR)/$$t.log; exit 1; }; \
	done
endef

fuzz-smoke: fuzz-build
	$(call fuzz_run,$(FUZZ_SMOKE_SECONDS))

fuzz: fuzz-build
	$(call fuzz_run,$(FUZZ_SECONDS))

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
	@cmake -S . -B build-native -DCMAKE_BUILD_TYPE=Release -DVEXA_NATIVE=ON -DVEXA_LTO_JOBS=$(JOBS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-native -j $(JOBS)

# How long the book tool takes to make a book from 100000 generated games.
.PHONY: bench-book
bench-book: build
	@bash tools/bench-book.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-native
