# The two set-up commands of the README.
#   make run   install what is missing, build optimised, start ZarvaneVesk
#   make test  install what is missing, build with sanitizers, run every test and the fuzz smoke runs
#   make fuzz  fuzz every byte parser for FUZZ_SECONDS each (FUZZ_TARGETS to pick some)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test deps build build-test bench clean fuzz-build fuzz fuzz-seeds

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

bench: build
	./build/bench/zv_bench

clean:
	rm -rf build build-test build-fuzz
