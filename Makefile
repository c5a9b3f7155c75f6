# Front door: every target installs what is missing, then builds what it needs.
#   make run    build and start vireo-server on the demo show (RUN_ARGS passes options)
#   make test   build and run every test, including the sanitizer builds
#   make bench  build and run the benchmarks
#   make fuzz   build and run the fuzz targets (FUZZ_SECONDS each)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)

# Sanitizer builds cover the libraries that need no display.
NON_GUI_TESTS := sigslot_test tkspdlog_test vxcutils_test orlacentralcontrolnetwork_test vireohost_test \
                 orlacentralcontrolwire_test orlacentralcontrolprotocol_test vireoctl_test vireo_server_e2e_test \
                 vxltc_test vxltc_pulseaudio_test vxextdevmgr_test vxmtc_test vireotimecode_test \
                 lumoplayer_test vxcollectionmediaplayercore_test tkp_test vxtranslate_test orlalayout_store_test
THREADING_TESTS := sigslot_test tkspdlog_test orlacentralcontrolnetwork_test vireohost_test \
                   orlacentralcontrolprotocol_test vxextdevmgr_test vxmtc_test \
                   vxcollectionmediaplayercore_test
FUZZ_TARGETS := parsingdata_fuzz frameassembler_fuzz

.PHONY: all deps build run test test-default test-asan test-tsan bench fuzz format clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build build/default -j $(JOBS)

# The replacement media server on the built-in demo show; Ctrl-C stops it.
run: build
	./build/default/apps/vireo-server/vireo-server $(RUN_ARGS)

test: test-default test-asan test-tsan

test-default: build
	ctest --test-dir build/default $(CTEST_FLAGS)

test-asan: deps
	cmake --preset asan
	cmake --build build/asan -j $(JOBS) --target $(NON_GUI_TESTS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build/asan $(CTEST_FLAGS)

# The remote-call tests stay out: libzmq from Debian is not built with ThreadSanitizer, so the
# handoffs between its own threads read as races; they run in the default and ASan builds.
test-tsan: deps
	cmake --preset tsan
	cmake --build build/tsan -j $(JOBS) --target $(THREADING_TESTS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir build/tsan $(CTEST_FLAGS) -L threading -E '^RemoteCalls'

# stage_stream_cpu measures another process's CPU time, so it is no Google Benchmark.
bench: build
	@for b in $$(find build/default -name '*_bench' -type f -perm -u+x | sort); do \
		echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done
	@echo "== stage_stream_cpu"; ./build/default/apps/vireo-server/bench/stage_stream_cpu

fuzz: deps
	cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
		bin=$$(find build/fuzz -name $$t -type f -perm -u+x | head -n 1); \
		corpus=$$(find src platform -type d -path "*/fuzz/corpus/$${t%_fuzz}" | head -n 1); \
		work=build/fuzz/corpus-$$t; mkdir -p $$work; \
		echo "== $$t for $(FUZZ_SECONDS) s"; \
		$$bin -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$work $$corpus || exit 1; \
	done

format:
	find src platform apps libs tools -name '*.h' -o -name '*.hpp' -o -name '*.cpp' 2>/dev/null \
		| xargs clang-format -i

clean:
	rm -rf build
