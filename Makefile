# The interpreter the project's virtual environment is made from; everything runs in
# the environment.
PYTHON ?= python3
VENV ?= .venv
VENV_PYTHON = $(VENV)/bin/python
export PYTHON VENV
# The module's build tree (see pyproject.toml); `make test` adds the unit tests to it.
BUILD_DIR ?= build/py
BUILD_BENCH_DIR ?= build/bench
# The benchmarks' own environment: matplotlib and the peer tools, never in .venv.
BENCH_VENV ?= build/bench-venv
JOBS ?= $(shell nproc)

.PHONY: setup test-setup test cpp-test py-test test-portable test-clang wheel wheel-test \
	demo bench fuzz clean

setup:
	./scripts/setup.sh

# Setup with the C++ unit tests built beside the module, warnings as errors.
test-setup:
	RILO_BUILD_TESTS=ON RILO_WARNINGS_AS_ERRORS=ON ./scripts/setup.sh

cpp-test:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

py-test:
	$(VENV_PYTHON) -m pytest -q

test: test-setup
	$(MAKE) cpp-test py-test

# The C++ unit tests in two more builds, each in a tree of its own and without the module:
# the portable paths in place of the SIMD ones, and clang in place of GCC. The portable
# build also makes `char` unsigned, as it is on ARM, so that it stands in for such a target.
test-portable:
	./scripts/system_packages.sh
	JOBS=$(JOBS) ./scripts/unit_build.sh build/portable -DRILO_SIMD=OFF -DCMAKE_CXX_FLAGS=-funsigned-char

# The second compiler is named in scripts/clang.sh, which installs it when missing.
test-clang:
	compiler=$$(./scripts/clang.sh) && \
	  JOBS=$(JOBS) ./scripts/unit_build.sh build/clang -DCMAKE_CXX_COMPILER=$$compiler

# The wheel, repaired to carry the libraries it needs: build/wheel/dist.
wheel:
	./scripts/wheel.sh

# Installs the wheel into a fresh environment and checks the example project with it;
# compares with the command built from source, so it runs after `make setup`.
wheel-test: wheel
	$(VENV_PYTHON) -m pytest -q tests/wheel

# The example project has faults on purpose, so exit status 1 (faults found) is success here.
demo: setup
	$(VENV)/bin/rilo-native check examples/shop || [ $$? -eq 1 ]

bench: setup
	cmake -S . -B $(BUILD_BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DRILO_BUILD_BENCH=ON -DRILO_BUILD_MODULE=OFF
	cmake --build $(BUILD_BENCH_DIR) -j $(JOBS)
	./scripts/bench_env.sh $(BENCH_VENV)
	RILO_BENCH_VENV=$(BENCH_VENV) ./scripts/bench.sh $(BUILD_BENCH_DIR) $(VENV_PYTHON)

fuzz:
	./scripts/fuzz.sh

clean:
	rm -rf build
