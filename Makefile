# A thin layer over scripts/dev.sh and CMake.
.PHONY: run test build asan bench clean

run:
	bash scripts/dev.sh run

test:
	bash scripts/dev.sh test

build:
	cmake -S . -B build -G Ninja && cmake --build build

asan:
	cmake --preset asan && cmake --build build-asan && ctest --test-dir build-asan -j 4 --output-on-failure

bench:
	bash bench/run.sh

clean:
	rm -rf build build-ci build-asan
