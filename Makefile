# The README's two commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test clean test-tsan

all: build

setup:
	@bash scripts/setup.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: setup
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/src/app/glimwaver

test: setup
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory test-tsan

# The render's stress test again under ThreadSanitizer, in a build of its own
# that holds only that test's target. FluidSynth loads samples with OpenMP,
# whose threads the sanitizer cannot follow: one thread keeps them out.
TSAN_BUILD_DIR ?= build-tsan

$(TSAN_BUILD_DIR)/build.ninja:
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread

test-tsan: $(TSAN_BUILD_DIR)/build.ninja
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target render_stress_tests
	OMP_NUM_THREADS=1 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ./$(TSAN_BUILD_DIR)/tests/render_stress_tests

clean:
	rm -rf $(BUILD_DIR) $(TSAN_BUILD_DIR)
