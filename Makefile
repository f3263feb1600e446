# make run [FILE=project.kfb]   set up, build and start the program
# make test                     set up, build with sanitizers and run the whole test suite
# make bench                    set up, build optimised and run the benchmarks
JOBS  ?= $(shell nproc)
COMMA := ,
# Rebuilds after a branch switch or in a second work tree reuse earlier compilations when ccache is
# there; nothing needs it.
CCACHE := $(shell command -v ccache 2>/dev/null)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# With precompiled headers ccache caches nothing unless it may ignore their macros and timestamps.
# The launcher carries the setting too, so `cmake --build` run by hand keeps the cache as well.
export CCACHE_SLOPPINESS := $(if $(CCACHE_SLOPPINESS),$(CCACHE_SLOPPINESS)$(COMMA))pch_defines,time_macros
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER="env;CCACHE_SLOPPINESS=$(CCACHE_SLOPPINESS);$(CCACHE)")
FILE  ?=
RUN_DIR   := build/run
TEST_DIR  := build/test
BENCH_DIR := build/bench

.PHONY: deps run test bench clean

deps:
	@tools/install-deps.sh

run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_TESTS=OFF -DQUILL_BENCH=OFF $(LAUNCHER)
	cmake --build $(RUN_DIR) -j $(JOBS)
	$(RUN_DIR)/QuillPC $(if $(FILE),"$(FILE)")

# Line tables only (-g1): sanitizer reports still name file and line, and the build takes about a
# third less time than with full debug information. The benchmarks are not built: the suite never
# runs them.
test:
	@tools/install-deps.sh test
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DQUILL_SANITIZE=ON -DQUILL_BENCH=OFF $(LAUNCHER)
	@start=$$(date +%s); cmake --build $(TEST_DIR) -j $(JOBS) && \
	  echo "Build time: $$(( $$(date +%s) - start )) s on $(JOBS) jobs"
	@start=$$(date +%s); cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest -L suite -j $(JOBS) --output-on-failure; \
	  status=$$?; echo "Test time: $$(( $$(date +%s) - start )) s on $(JOBS) jobs"; exit $$status

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF $(LAUNCHER)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen $(BENCH_DIR)/bench/quill_bench

clean:
	rm -rf build

# make fuzz [FUZZ_TIME=seconds]  build the project file fuzz target with clang and run it
# The seed corpus is fuzz/corpus; what the fuzzer learns goes to build/fuzz/corpus, and an input
# that fails lands in fuzz/crashes, which `make test` replays from then on.
FUZZ_DIR  := build/fuzz
FUZZ_TIME ?= 300
.PHONY: fuzz
fuzz:
	@tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILL_TESTS=OFF -DQUILL_BENCH=OFF -DQUILL_FUZZ=ON -DQUILL_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" $(LAUNCHER)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_project_file
	mkdir -p $(FUZZ_DIR)/corpus fuzz/crashes
	QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ASAN_OPTIONS=detect_leaks=0 \
	  $(FUZZ_DIR)/fuzz/fuzz_project_file -max_total_time=$(FUZZ_TIME) -timeout=20 -rss_limit_mb=4096 \
	  -artifact_prefix=fuzz/crashes/ $(FUZZ_DIR)/corpus fuzz/corpus
