# The two set-up commands of the README.
#   make run   install what is missing, build optimised, start ZarvaneVesk
#   make test  install what is missing, build with sanitizers, run every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test deps build build-test bench clean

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

test: build-test
	cd build-test && ctest --output-on-failure --timeout 120 -j $(JOBS)

bench: build
	./build/bench/zv_bench

clean:
	rm -rf build build-test
