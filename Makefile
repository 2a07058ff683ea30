# Vexa: build, run, test and benchmark. The results go to build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: build run test bench clean deps configure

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

test: deps build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# How long the book tool takes to make a book from 100000 generated games.
.PHONY: bench-book
bench-book: build
	@bash tools/bench-book.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
