# The two set-up commands of the README.
#   make run   install what is missing, build optimised, start ZarvaneVesk
#   make test  install what is missing, build with sanitizers, run every test and the fuzz smoke runs
#   make fuzz  fuzz every byte parser for FUZZ_SECONDS each (FUZZ_TARGETS to pick some)
#   make tsan-graph  the strike-rate graph's tests under ThreadSanitizer
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test deps build build-test bench clean fuzz-build fuzz fuzz-seeds tsan-graph

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	./build/bin/ZarvaneVesk $(ARGS)

build-test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0"
	cmake --build build-test -j $(JOBS)

test: build-test fuzz-build
	cd build-test && ctest --output-on-failure --timeout 120 -j $(JOBS)
	bash scripts/fuzz.sh smoke

# The libFuzzer targets need clang; they build only the parsers, with ASan and UBSan.
fuzz-build: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV_FUZZ=ON -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

FUZZ_SECONDS ?= 600
fuzz: fuzz-build
	bash scripts/fuzz.sh run $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Rewrites the seed corpora in tests/data/fuzz with the project's own writers.
fuzz-seeds: fuzz-build
	./build-fuzz/fuzz/zv_fuzz_seeds tests/data/fuzz

# The graph is painted on a thread of its own while the GUI thread feeds and copies it: its tests under
# ThreadSanitizer, in a folder of their own (ThreadSanitizer cannot share a build with AddressSanitizer).
# The test that shows the window is left out: Qt, built without the checker, starts worker threads of its
# own there whose synchronisation the checker cannot see.
TSAN_GRAPH_CORE = ZV24Graph*.*:GraphLayout.*:GraphLoop.*:GraphSmoothing.*:LiveRateGraph.*
TSAN_GRAPH_GUI = GraphPaint.*:TrendGraphWindow.*
tsan-graph: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_TSAN=ON -DZV_BUILD_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1"
	cmake --build build-tsan -j $(JOBS) --target archive_tests display_tests
	export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"; \
	  ./build-tsan/tests/archive_tests --gtest_filter='$(TSAN_GRAPH_CORE)' && \
	  ./build-tsan/tests/display_tests --gtest_filter='$(TSAN_GRAPH_GUI)'

bench: build
	./build/bench/zv_bench

clean:
	rm -rf build build-test build-fuzz build-tsan
