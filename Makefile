# make run : install what is missing, build, bake the data and start the game in a window.
# make test: install what is missing, build, bake and run every test suite.
# make format: rewrite the C++ sources in the project's style (CI fails on an unformatted file).
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test format clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS); fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-game $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

format: deps
	@bash scripts/check-format --fix

clean:
	rm -rf $(BUILD)
