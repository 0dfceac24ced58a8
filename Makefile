# The README's two commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.
BUILD_DIR ?= build
# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow too, which -fsanitize=undefined leaves out): any report
# fails the run. Line tables (-g1) are all the reports need and keep it quick.
SANITIZER_DIR ?= build-asan
SANITIZE := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer
JOBS ?= $(shell nproc)

# ccache, when it is installed (scripts/setup.sh installs it), so that a second
# `make test` on the same machine compiles only what changed. Its cache stays
# outside the clone (ccache's own default, ~/.cache/ccache); a machine without
# ccache builds the same way, just without the cache. Paths are hashed
# relative to the clone, so a fresh clone elsewhere finds the same objects.
# Evaluated where used, so the sub-makes below see a ccache that `setup` has
# just installed.
LAUNCHER = $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all setup configure build run test test-plain test-sanitizers test-tsan fuzz-smoke screenshots clean

all: build

setup:
	@bash scripts/setup.sh

# build/ has one configuration, for `make run` and for the plain stage of
# `make test` alike: the same flags and the same target, `program` (the
# program, the files it finds beside it, the wake-alarm helper and the
# tools). What CI compiles there is what a newcomer's `make run` compiles, the
# same way, so a green CI means the README's first command builds on a fresh
# clone; and neither command recompiles what the other built. Each run sets
# the flags again (two seconds of CMake, nothing rebuilt), so a build/ that
# was configured otherwise is brought back to them.
configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" $(TEST_CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target program

run: setup
	@$(MAKE) --no-print-directory build
	@bash scripts/install-wake-helper.sh $(BUILD_DIR)
	./$(BUILD_DIR)/src/app/glimwaver

# `make test` compiles each file of ours once, with the sanitizers, and keeps
# a plain build only for what the sanitized build cannot measure and for what
# `make run` builds (the program, compiled as `make run` compiles it). Why, from
# measurements (December 2026, 8 cores, g++ 12; figures in docs/building.md):
# - The whole suite runs once, in the AddressSanitizer/UBSan build (warnings
#   are errors there in CI, as in build/); the program and the benchmark programs are built there
#   too (the benchmarks are compiled, not run: their figures come from a plain
#   build, `cmake --build build --target benchmarks`). The X11 placement
#   suite runs there as well, with the one string check that Qt's keyboard
#   library trips turned off for that suite alone (tests/CMakeLists.txt).
# - The plain build holds only the engine's soak runs (ctest label soak), which
#   check that a day of moods does not grow the resident memory: the
#   sanitizer's quarantine grows it by design; and the ten-minute recordings
#   (recording_soak_tests), soak-labelled for their length. It used to build the whole
#   program and the benchmarks as well, about 2,050 s of CPU of the run's
#   5,500, only to compile them a second time. It also runs the engine's level
#   and character checks (ctest label sound: minutes of every mood and
#   soundfile rendered and measured), about 360 s of test time in the
#   sanitized run on two cores, for six more plain compiles; their rendering
#   code still runs sanitized in the other engine suites and when the build
#   makes the built-in soundfiles. On 15 December 2026 the plain stage's
#   longest tests took about 340 s of CPU (user + sys, one core each, on a
#   loaded machine), the day-long engine soak 111 s of it; about 120 s once
#   the sound checks measured the soundfiles the build writes (16 s of CPU,
#   once) instead of synthesising them again, FluidSynth was no longer sent
#   controller values its channels hold, and their buffers took 2 MB pages
#   (the soak: 47 to 61 s).
# - The plain build also runs the install test (ctest label install): its
#   program is what a person installs with `cmake --install build`, and it
#   starts in a second where the sanitized one takes ten or more; the test,
#   one file, installs into a temporary prefix, starts the program from there
#   and from its desktop entry, in about 5 s.
# - The test programs are compiled eight files at a time (a unity build,
#   tests/CMakeLists.txt): on 15 December 2026 a cold two-core `make test`
#   of the landed tree spent 52 of its minutes building the sanitized tree,
#   3,500 s of the 6,600 s of compile steps in the test files, most of each
#   of them in parsing GoogleTest, QtTest and Qt's headers; a batch parses
#   them once: about 1,700 s of CPU for them instead. The batch files are written by
#   cmake/GwUnity.cmake, not by CMake's UNITY_BUILD, whose batches name the
#   test files by absolute path: a clone at another path missed ccache for
#   every batch. Ours name them from the top of the clone, and the tests'
#   compile lines carry no absolute path (QtTest's QFINDTESTDATA folders are
#   dropped, fixtures and the program are found beside the test program):
#   on 15 December 2026 a second clone elsewhere built three test suites
#   with all 120 of its compiles taken from the cache.
# - The program's libraries are batched the same way in every build here
#   (GLIMWAVER_UNITY_PROGRAM, PROGRAM_UNITY below: build/, whose one
#   configuration `make run` shares, and the sanitized, ThreadSanitizer and
#   fuzz builds), eight files a batch. The plain stage builds `make run`'s
#   target, `program`, so that CI compiles what `make run` compiles: when
#   `make build` compiled one file at a time, a file one include short that
#   built only beside its batch-mates broke `make run` with CI green. That
#   costs the plain stage about 540 s of CPU (17 December 2026, eight shared
#   cores, ccache off: its own targets 178 s, `program` on top 639 s, then
#   536 s once each batch took in its target's moc output, which AUTOMOC
#   otherwise compiles as a file of its own, one more parse of Qt's headers
#   per target: cmake/GwUnity.cmake). Two files of a batch must not define
#   file-local names alike: the compiler refuses a second variable or
#   class, but a second function with other parameters would quietly join
#   the first's overloads, so the lint test
#   unity_batches_share_no_file_local_name (scripts/, ctags) lists them.
#   Measured on 15 December 2026 (shared machine, load about 20, `-j 2`,
#   ccache off): the sanitized build's model and state libraries,
#   27 files, took 78 s of CPU in four batches against 220 s one file to a
#   compile (a third); the program's 340 files took about 3,300 s one to a
#   compile in the last two-core run.
# - Linking: lld (CMakeLists.txt says why not mold); the program links in
#   about 2.5 s with lld (1.7 s with mold) against 6.6 s with GNU ld, and
#   some fifty test programs each link most of the program.
# - The sanitized run starts a process per share of a suite, not per test
#   (GLIMWAVER_TEST_SHARDS, tests/CMakeLists.txt): a test process of the
#   sanitized build spends 0.4 to 0.9 s of CPU starting and ending with no
#   test at all (the loader, the sanitizers' set-up, the leak scan at exit),
#   more than most tests take. Five suites (370 tests) at -j 2 on two shared
#   cores: 331 s wall and 325 s CPU one process per test, 115 s and 85 s in
#   24 shares. ctest's --timeout below holds for each share. The sanitized
#   programs are linked at a fixed address (-no-pie): position-independent,
#   a test program carries up to a million relocations (the program 1.3
#   million) that the loader applies at every start, a fifth of the start.
# - The test and benchmark programs' own files are compiled at -O0 in the
#   sanitized build (GLIMWAVER_TEST_CODE_FLAGS); the program's libraries they
#   test stay at -O1. On 17 December 2026 (8-core machine, ccache cold) the
#   test batches took 979 s of CPU at -O0 against 1,250 s at -O1, one test
#   batch 19.5 s against 26.6 s and one benchmark 9.9 s against 14.3 s; the
#   sanitized suite ran as fast (194 s and 204 s at ctest -j 2 on two cores):
#   the work is in the libraries, not in the tests' own code.
# - Debug information: line tables are all a sanitizer report or a backtrace
#   needs. The ThreadSanitizer build compiles at -O1 -g1 as the sanitized
#   build does, and build/ at -O2 -g1: the soak and sound checks need
#   optimised code, and `make run` and `make test` configure build/ the same
#   way, so neither recompiles what the other built. CPU (user + sys) on 15 December 2026, shared machine:
#   the render stress test's ThreadSanitizer build 569 s at -O2 -g, 436 s at
#   -O1 -g1 (a race put into the render on purpose still failed the run,
#   with both stacks and their lines); 16 of the plain stage's 90 program
#   files 105 s at -O2 -g, 85 s at -O2 -g1 (objects a tenth the size);
#   the fuzz build (clang) stays at -O2 -g: 12 of its 96 files took 76.3 s
#   at -O2 -g and 73.2 s at -O1 -gline-tables-only, within the noise.
# - moc (cmake/GwMoc.cmake): given the compiler's own include folders, moc
#   read the whole C++ standard library behind every header, and no cache
#   covers it: 156 to 164 s of CPU per build folder, paid again by every
#   fresh clone in each of its four. Without those folders it writes the
#   same files, byte for byte (all 101 compared), in 67 to 76 s.
# - ccache (above), so that a second run compiles only what changed.
# - Precompiled headers were tried and left out: g++'s precompiled Qt headers
#   come to 145 to 195 MB, and loading one costs a file about as much as
#   parsing the headers did (one library of 11 files: 89 s of CPU with them,
#   about 72 s without).
# Warnings are errors in CI (.ci/run sets CI), where the compiler is the one
# the code was written for; on a person's machine they are shown and the
# build goes on, so a newer compiler's new warning never stops `make run`.
# Both builds below take the same setting, so `make run` and `make test`
# still share build/ without recompiling.
WERROR ?= $(if $(CI),ON,OFF)
TEST_CMAKE_FLAGS += -DGLIMWAVER_WERROR=$(WERROR)
# The test builds compile the program's libraries in batches too (above).
PROGRAM_UNITY := -DGLIMWAVER_UNITY_PROGRAM=ON
TEST_CMAKE_FLAGS += $(PROGRAM_UNITY)
PLAIN_TARGETS := engine_soak_tests recording_soak_tests engine_sound_tests install_tests
PLAIN_LABELS := ^(soak|lint|sound|install)$$

test: setup
	@$(MAKE) --no-print-directory test-plain
	@$(MAKE) --no-print-directory test-sanitizers
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory fuzz-smoke

test-plain: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target program $(PLAIN_TARGETS)
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
		ctest --output-on-failure -j $(JOBS) --timeout 600 -L '$(PLAIN_LABELS)'

# The render's stress test again under ThreadSanitizer, in a build of its own
# that holds only that test's target. FluidSynth loads samples with OpenMP,
# whose threads the sanitizer cannot follow: one thread keeps them out.
TSAN_BUILD_DIR ?= build-tsan

$(TSAN_BUILD_DIR)/build.ninja:
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) $(PROGRAM_UNITY) \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
		-DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread

test-tsan: $(TSAN_BUILD_DIR)/build.ninja
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS) --target render_stress_tests
	OMP_NUM_THREADS=1 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ./$(TSAN_BUILD_DIR)/tests/render_stress_tests

$(SANITIZER_DIR)/build.ninja:
	cmake -S . -B $(SANITIZER_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
		"-DCMAKE_CXX_FLAGS=$(SANITIZE)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE) -no-pie"

# Every suite but the soak runs, the sound checks (see above) and the grep of
# window files, which the plain stage runs. Leak checking: see lsan.supp.
# intercept_tls_get_addr=0: the JPEG decoder (libjpeg, loaded with Qt's image
# plugin) keeps a 16-byte thread-local block on the heap in each thread that
# decodes; one that lands 16 bytes into a page is taken by the leak checker
# for an old glibc's block header, and its scan at exit crashes (a known
# fault of the sanitizer runtime; whether it hits depends on the heap's
# layout). No block of ours lives only in a library's thread-local storage.
test-sanitizers: $(SANITIZER_DIR)/build.ninja
	cmake -S . -B $(SANITIZER_DIR) $(TEST_CMAKE_FLAGS) -DGLIMWAVER_BUILD_BENCH=ON -DGLIMWAVER_TEST_SHARDS=ON \
		-DGLIMWAVER_TEST_CODE_FLAGS=-O0 $(LAUNCHER) >/dev/null
	cmake --build $(SANITIZER_DIR) -j $(JOBS)
	cd $(SANITIZER_DIR) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
		ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 900 -LE '$(PLAIN_LABELS)'

# Every libFuzzer target, built with clang and the address and
# undefined-behaviour sanitizers on all of our code (build-fuzz-smoke/), then
# each run for FUZZ_SECONDS seeded with the test fixtures: a short run that
# any finding fails. The random seed is fixed (FUZZ_SEED), so a slower machine
# runs a prefix of the same inputs and a passing run stays passing; the long
# runs, fuzz/run-*.sh, explore.
FUZZ_DIR ?= build-fuzz-smoke
FUZZ_SECONDS ?= 5
FUZZ_SEED ?= 1
FUZZ_TARGETS := moodfile_fuzzer import_fuzzer dropped_name_fuzzer prefs_fuzzer scheme_fuzzer cipher_fuzzer \
	picture_extent_fuzzer
FUZZ_SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		"-DCMAKE_CXX_FLAGS=$(FUZZ_SANITIZE) -fsanitize=fuzzer-no-link" \
		"-DCMAKE_EXE_LINKER_FLAGS=$(FUZZ_SANITIZE)" \
		-DGLIMWAVER_FUZZ=ON -DGLIMWAVER_BUILD_TESTS=OFF -DGLIMWAVER_BUILD_BENCH=OFF $(PROGRAM_UNITY)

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
			picture_extent_fuzzer) fuzz/picture_seeds.sh $$corpus ;; \
		esac; \
		echo "$$target: $(FUZZ_SECONDS) s"; \
		( cd $(FUZZ_DIR) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
			QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
			./fuzz/$$target -seed=$(FUZZ_SEED) -max_total_time=$(FUZZ_SECONDS) -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
			-print_final_stats=0 corpus/$$target > $$target.log 2>&1 ) \
			|| { tail -n 40 $(FUZZ_DIR)/$$target.log; exit 1; }; \
		tail -n 1 $(FUZZ_DIR)/$$target.log; \
	done

# The user guide's window pictures: every window, opened as the program opens
# it on a fresh account, offscreen, written into docs/images
# (tests/shots/window_shots_test.cpp).
screenshots: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target window_shots_tests
	@mkdir -p docs/images
	cd $(BUILD_DIR)/tests && GW_SCREENSHOT_DIR=$(CURDIR)/docs/images ./window_shots_tests

clean:
	rm -rf $(BUILD_DIR) $(SANITIZER_DIR) $(TSAN_BUILD_DIR) $(FUZZ_DIR)
