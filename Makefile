# Two commands do all the set-up on a fresh Debian machine:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= fuzz_bmp fuzz_picture fuzz_vectors fuzz_engine fuzz_project fuzz_facemodel

.PHONY: run test build deps configure clean format format-check sanitize tsan release portable fuzz fuzz-build deb test-deb

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)/app/zeltra

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Any report fails the run: UBSan does not recover, ASan halts, and leaks
# count except the few known ones of Qt's own start-up (.ci/lsan.supp).
# GCC 12's leak checker misreads the dynamic TLS block glibc 2.36 allocates
# for a library the video module loads (libgnutls, through FFmpeg) and
# crashes at exit whenever that 16-byte block lands at some addresses, which
# any change of the heap's use moves; without the TLS interception it does
# not track those blocks at all.
sanitize: export ASAN_OPTIONS = halt_on_error=1:detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0
sanitize: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
sanitize: export LSAN_OPTIONS = suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="$(CMAKE_FLAGS) -DZELTRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# The threaded engine, the morph job's writer threads and the face search's
# threads under ThreadSanitizer: their tests run whole warps, morphs and
# searches on several threads (of the face search's tests only that one:
# dlib is slow under it); any report fails.
tsan: export TSAN_OPTIONS = halt_on_error=1:second_deadlock_stack=1
tsan: deps
	@cmake -S . -B build-tsan -DZELTRA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target zeltra_engine_tests zeltra_jobs_tests zeltra_faces_tests
	@cd build-tsan/tests && ./zeltra_engine_tests --gtest_brief=1 && ./zeltra_jobs_tests --gtest_brief=1 \
	  && ./zeltra_faces_tests --gtest_brief=1 --gtest_filter='*SeveralThreads*:*Avx2*'

# An optimised build (GCC -O3 finds warnings that -O2 does not) and its tests.
release: deps
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-release -j $(JOBS)
	@cd build-release && ctest --output-on-failure -j $(JOBS)

# The engine as on a CPU other than x86-64: the portable row kernel alone,
# with the tests that do not need a window.
portable: deps
	@cmake -S . -B build-portable -DZELTRA_PORTABLE_ENGINE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-portable -j $(JOBS) --target zeltra_model_tests zeltra_engine_tests zeltra_jobs_tests zeltra_cli_tests zeltra-batch
	@cd build-portable/tests && ./zeltra_model_tests --gtest_brief=1 && \
	  ./zeltra_engine_tests --gtest_brief=1 && ./zeltra_jobs_tests --gtest_brief=1 && \
	  ./zeltra_cli_tests --gtest_brief=1

# libFuzzer targets, built with clang in their own folder, each run for
# FUZZ_SECONDS on a corpus kept in $(FUZZ_BUILD)/corpus.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DZELTRA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The Debian package, build-deb/zeltra_<version>_<arch>.deb: an optimised
# build for the prefix /usr, its Depends found by dpkg-shlibdeps.
deb: deps
	@cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-deb -j $(JOBS) --target zeltra zeltra-batch
	@cd build-deb && cpack -G DEB >/dev/null && ls zeltra_*.deb

# The package installed with apt on a clean Debian 12 made by debootstrap,
# and run there (needs root and the Debian mirror; see the script).
test-deb: deb
	@bash scripts/test-deb.sh build-deb

format:
	@git ls-files "*.cpp" "*.h" | xargs clang-format -i

format-check:
	@git ls-files "*.cpp" "*.h" | xargs clang-format --dry-run -Werror

clean:
	@rm -rf $(BUILD) build-asan build-tsan build-release build-portable build-deb $(FUZZ_BUILD)
