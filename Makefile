# Two commands do all the set-up on a fresh Debian machine:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= fuzz_bmp fuzz_picture fuzz_vectors fuzz_engine

.PHONY: run test build deps configure clean format sanitize fuzz fuzz-build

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
sanitize: export ASAN_OPTIONS = halt_on_error=1:detect_leaks=1:abort_on_error=0:strict_string_checks=1
sanitize: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
sanitize: export LSAN_OPTIONS = suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DZELTRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# libFuzzer targets, built with clang in their own folder, each run for
# FUZZ_SECONDS on a corpus kept in $(FUZZ_BUILD)/corpus.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DZELTRA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

format:
	@git ls-files "*.cpp" "*.h" | xargs clang-format -i

clean:
	@rm -rf $(BUILD) build-asan $(FUZZ_BUILD)
