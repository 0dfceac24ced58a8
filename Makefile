# The README's two commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.
BUILD_DIR ?= build
# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow too, which -fsanitize=undefined leaves out): any report
# fails the run. Line tables (-g1) are all the reports need and keep it quick.
SANITIZER_DIR ?= build-asan
SANITIZE := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run test test-plain test-sanitizers test-tsan fuzz-smoke clean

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

# What `make test` (CI) adds to the configuration: warnings are errors.
TEST_CMAKE_FLAGS += -DGLIMWAVER_WERROR=ON

test: setup
	@$(MAKE) --no-print-directory configure
	cmake -S . -B $(BUILD_DIR) $(TEST_CMAKE_FLAGS) >/dev/null
	@$(MAKE) --no-print-directory test-plain
	@$(MAKE) --no-print-directory test-sanitizers

test-plain: build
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

$(SANITIZER_DIR)/build.ninja:
	cmake -S . -B $(SANITIZER_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMWAVER_BUILD_BENCH=OFF \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
		"-DCMAKE_CXX_FLAGS=$(SANITIZE)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE)"

# The long soak runs stay out: they replay half a minute of virtual time each
# and find nothing the short runs do not. So does the X11 placement suite:
# under the sanitizer, Qt's xcb platform stops in the keyboard library
# (libxkbcommon-x11 reads past an X reply while the application starts),
# before any of our code runs; the plain stage runs that suite. Leak
# checking: see lsan.supp.
test-sanitizers: $(SANITIZER_DIR)/build.ninja
	cmake --build $(SANITIZER_DIR) -j $(JOBS)
	cd $(SANITIZER_DIR) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
		ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 900 -LE soak -E '^x11_window_placement$$'

# Every libFuzzer target, built with clang and the address and
# undefined-behaviour sanitizers on all of our code (build-fuzz-smoke/), then
# each run for FUZZ_SECONDS seeded with the test fixtures: a short run that
# any finding fails. fuzz/run-*.sh are the long runs.
FUZZ_DIR ?= build-fuzz-smoke
FUZZ_SECONDS ?= 5
FUZZ_TARGETS := moodfile_fuzzer import_fuzzer dropped_name_fuzzer prefs_fuzzer scheme_fuzzer
FUZZ_SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_CXX_FLAGS=$(FUZZ_SANITIZE) -fsanitize=fuzzer-no-link" \
		"-DCMAKE_EXE_LINKER_FLAGS=$(FUZZ_SANITIZE)" \
		-DGLIMWAVER_FUZZ=ON -DGLIMWAVER_BUILD_TESTS=OFF -DGLIMWAVER_BUILD_BENCH=OFF

fuzz-smoke: $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)
	@set -e; for target in $(FUZZ_TARGETS); do \
		corpus=$(FUZZ_DIR)/corpus/$$target; rm -rf $$corpus; mkdir -p $$corpus; \
		case $$target in \
			moodfile_fuzzer|import_fuzzer) cp tests/moodfile/fixtures/* $$corpus/ ;; \
			prefs_fuzzer) cp tests/state/fixtures/*.txt $$corpus/ ;; \
			scheme_fuzzer) cp tests/state/fixtures/*.schm $$corpus/ ;; \
			dropped_name_fuzzer) printf '\000Rain.wav' > $$corpus/sound; printf '\001Rain.aiff' > $$corpus/link; \
				printf '\000Moods.glwv' > $$corpus/moods ;; \
		esac; \
		echo "$$target: $(FUZZ_SECONDS) s"; \
		( cd $(FUZZ_DIR) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
			QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
			./fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
			-print_final_stats=0 corpus/$$target > $$target.log 2>&1 ) \
			|| { tail -n 40 $(FUZZ_DIR)/$$target.log; exit 1; }; \
		tail -n 1 $(FUZZ_DIR)/$$target.log; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZER_DIR) $(TSAN_BUILD_DIR) $(FUZZ_DIR)
