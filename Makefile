# Convenience front end over CMake: `make`, `make run`, `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all build run test asan-test bench fuzz install clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Formats the bundled sample and shows it on a UTF-8 terminal; builds the
# program only, not the tests.
run: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target kob >/dev/null
	@echo "== examples/sample.sjis formatted with: kob -f -w40 -aj (shown through iconv) =="
	@$(BUILD)/kob -/ -f -w40 -aj examples/sample.sjis | tr -d '\032' | iconv -f CP932 -t UTF-8 | tr -d '\r'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan-test:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DKOB_SANITIZE=ON -DKOB_WERROR=ON -DCMAKE_BUILD_TYPE=Debug"

# Throughput against the peers on BENCH_MB megabytes of the corpus, the median
# of BENCH_REPEAT runs, in an optimised build of its own (bench/README.md).
BENCH_MB ?= 30
BENCH_REPEAT ?= 5
bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target kob
	bench/run.sh build-release/kob --repeat $(BENCH_REPEAT) $(BENCH_MB)

# make fuzz runs FUZZ_TARGET: fuzz_pipeline (the Shift_JIS run) or fuzz_utf8
# (the run behind the UTF-8 platform); FUZZ_SECONDS long, with FUZZ_FLAGS
# passed on to libFuzzer (e.g. FUZZ_FLAGS="-jobs=8 -workers=8").  Both
# targets are built; each keeps its corpus in build-fuzz/corpus-TARGET.
FUZZ_TARGET ?= fuzz_pipeline
FUZZ_FLAGS ?=
FUZZ_SEEDS_fuzz_pipeline = fuzz/corpus
FUZZ_SEEDS_fuzz_utf8 = fuzz/corpus-utf8 fuzz/corpus

fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DKOB_FUZZ=ON -DKOB_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-fuzz -j $(JOBS) --target fuzz_pipeline fuzz_utf8
	python3 fuzz/golden_seeds.py build-fuzz/seeds
	mkdir -p build-fuzz/corpus-$(FUZZ_TARGET)
	build-fuzz/$(FUZZ_TARGET) -max_total_time=$${FUZZ_SECONDS:-60} -timeout=10 -dict=fuzz/kob.dict \
	  $(FUZZ_FLAGS) build-fuzz/corpus-$(FUZZ_TARGET) $(FUZZ_SEEDS_$(FUZZ_TARGET)) build-fuzz/seeds

# The program, its manual page and the style library.
install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1 \
		$(DESTDIR)$(PREFIX)/share/kob/styles
	install -m 755 $(BUILD)/kob $(DESTDIR)$(PREFIX)/bin/kob
	install -m 644 man/kob.1 $(DESTDIR)$(PREFIX)/share/man/man1/kob.1
	install -m 644 styles/*.KOB $(DESTDIR)$(PREFIX)/share/kob/styles/

clean:
	rm -rf build build-asan build-fuzz build-release
