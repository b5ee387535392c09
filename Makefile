PYTHON ?= python3
BUILD_TEST_DIR ?= build/test
BUILD_BENCH_DIR ?= build/bench
JOBS ?= $(shell nproc)

.PHONY: setup test cpp-test py-test demo bench fuzz clean

setup:
	./scripts/setup.sh

cpp-test:
	cmake -S . -B $(BUILD_TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DRILO_BUILD_TESTS=ON -DRILO_BUILD_MODULE=OFF -DRILO_WARNINGS_AS_ERRORS=ON
	cmake --build $(BUILD_TEST_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_TEST_DIR) --output-on-failure -j $(JOBS)

py-test:
	$(PYTHON) -m pytest -q

test: setup cpp-test py-test

demo: setup
	$(PYTHON) python/rilo_demo.py examples/jaffle

bench: setup
	cmake -S . -B $(BUILD_BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRILO_BUILD_BENCH=ON -DRILO_BUILD_MODULE=OFF
	cmake --build $(BUILD_BENCH_DIR) -j $(JOBS)
	./scripts/bench.sh $(BUILD_BENCH_DIR)

fuzz:
	./scripts/fuzz.sh

clean:
	rm -rf build
