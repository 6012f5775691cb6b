# The user's commands: `make run` starts handicapper on run/, `make test` runs every test.
BUILD      := build
ASAN_BUILD := build/asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# Most whole-program tests spend their time waiting (a notice stays 1.5 s, a terminal answers), so
# more of them run at once than there are cores; the timing tests run alone.
TEST_JOBS  ?= $(shell echo $$(( $(JOBS) * 3 )))

# The build's own lines only: no "Entering directory" from the makes it runs.
MAKEFLAGS += --no-print-directory

.PHONY: all build deps-test run recordbook demo test test-asan clean

all: build

# The programs and their default data, without the test suite.
build:
	@JOBS=$(JOBS) tools/start-program --build-only $(BUILD)

# The build dependencies of each target, checked (and installed when run as root) first.
deps-test:
	@tools/build-deps test

run:
	@JOBS=$(JOBS) tools/start-program handicapper run

recordbook:
	@JOBS=$(JOBS) tools/start-program recordbook run

demo:
	@JOBS=$(JOBS) tools/start-program handicapper demo

# Everything: the programs, the test suite and its helpers; then every test.
test: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The sanitizer build: with clang where it is installed, the fuzz targets in the same tree, so
# that the libraries are compiled once for the suite and for the fuzz smoke CI runs after it;
# with g++ otherwise, and CI's fuzz smoke in a tree of its own.
ASAN_CXX  := $(shell command -v clang++ >/dev/null 2>&1 && echo clang++ || echo g++)
ASAN_FUZZ := $(if $(filter clang++,$(ASAN_CXX)),ON,OFF)

test-asan: deps-test
	@CXX=$(ASAN_CXX) cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DTESTS=ON \
	  -DFUZZ=$(ASAN_FUZZ) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	@if [ "$$CI" = true ] && [ $(ASAN_FUZZ) = ON ]; then fuzz/run-fuzzers $(ASAN_BUILD)/fuzz 10; fi
	@if [ "$$CI" = true ] && [ $(ASAN_FUZZ) = OFF ]; then $(MAKE) fuzz-smoke; fi

clean:
	rm -rf $(BUILD)

# Fuzzing (clang and libFuzzer): builds the fuzz targets in their own tree and runs each one for
# FUZZ_SECONDS seconds; any crash fails. fuzz-smoke is the short run for CI.
FUZZ_BUILD   := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz fuzz-smoke

fuzz:
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@fuzz/run-fuzzers $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

fuzz-smoke:
	@$(MAKE) fuzz FUZZ_SECONDS=10

# The dog database at 10,000, 100,000 and 1,000,000 dogs against the limits of what it does and
# against SQLite (Google Benchmark), in a temporary directory; prints one "ratio" line per
# figure. BENCH_FLAGS=--ten-million adds 10,000,000 dogs (about 20 GB on disk); --no-cold leaves
# out the loads after the page cache is dropped. Then the CSV reader over a card of 100,000
# races, in rows a second; then predict and import of that card against their floors and SQLite;
# then the fit of the chances on 100,000 simulated races against reading and rating the card;
# then simulate against writing its files once, and its peak memory.
.PHONY: bench
BENCH_FLAGS ?=

bench:
	@tools/build-deps bench
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target dogdb_bench csv_parse_bench cards_bench chances_bench \
	    simulate_bench
	@$(BUILD)/bench/dogdb_bench $(BENCH_FLAGS)
	@$(BUILD)/bench/csv_parse_bench
	@$(BUILD)/bench/cards_bench
	@$(BUILD)/bench/chances_bench
	@$(BUILD)/bench/simulate_bench
