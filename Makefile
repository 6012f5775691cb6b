# The user's commands: `make run` starts handicapper on run/, `make test` runs every test.
BUILD      := build
ASAN_BUILD := build/asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run recordbook demo test test-asan clean

all: build

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run:
	@tools/start-program handicapper run

recordbook:
	@tools/start-program recordbook run

demo:
	@tools/start-program handicapper demo

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
