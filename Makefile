# Front door of the project. `make run` and `make test` install what is missing first.
# QT=5 builds with Qt 5 in folders of its own (build-qt5/, build-sanitize-qt5/), so that both
# toolkits' builds live side by side; the default is Qt 6 (Qt 5 when only that is installed).
QT ?=
ifeq ($(QT),5)
BUILD_DIR ?= build-qt5
SANITIZE_DIR ?= build-sanitize-qt5
DEPS_QT := qt5
else ifneq ($(filter-out 6,$(QT)),)
$(error QT=$(QT): use QT=5, QT=6 or leave it out)
endif
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Extra ctest arguments, e.g. CTEST_FLAGS='-LE slow' to leave out the slow tests.
CTEST_FLAGS ?=
QT_FLAGS := -DHBA1C_QT=$(QT)

.PHONY: all deps build run test test-sanitize install package clean

all: build

deps:
	@scripts/install-deps $(DEPS_QT)

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(QT_FLAGS) $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the program in the project folder, so its config.ini lands here.
run: build
	@echo "A sample cohort to open: examples/sample-cohort.xlsx (File > Open File)"
	./$(BUILD_DIR)/bin/hba1c

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# The benchmark programs are left out: they are measured on the plain build.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DHBA1C_SANITIZE=ON -DHBA1C_BUILD_BENCH=OFF $(QT_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# Installs into PREFIX (default /usr/local): programs, translation, desktop entry, icon, docs.
install: build
	cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package hba1c_VERSION_ARCH.deb in the build folder; `apt install ./build/hba1c_...deb`.
package: build
	cmake --build $(BUILD_DIR) --target package

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

# Benchmarks: generates cohorts (cached in bench/cache, outside git) and prints one table of ratios.
.PHONY: bench
bench: build
	@scripts/install-deps $(DEPS_QT) bench
	bench/run $(BUILD_DIR)
	bench/run-labexport $(BUILD_DIR)

# Fuzzing: libFuzzer harnesses under ASan/UBSan (clang), each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 300
.PHONY: fuzz fuzz-smoke
fuzz:
	@scripts/install-deps $(DEPS_QT) fuzz
	HBA1C_QT=$(QT) fuzz/run $(FUZZ_SECONDS)

fuzz-smoke:
	@scripts/install-deps $(DEPS_QT) fuzz
	HBA1C_QT=$(QT) fuzz/run 30
