# Shared settings of the project's scripts (sourced, not run).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TAKTIVA_BUILD_DIR:-$ROOT/build}"
JOBS="${TAKTIVA_JOBS:-$(nproc)}"

# JUCE stamps __DATE__/__TIME__ into juce_core; without this every build misses the cache.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
# Clones at other paths share cached objects.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# Configures (once) and builds the given targets, or everything.
taktiva_build() {
  "$ROOT/scripts/install-deps"
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release ${TAKTIVA_CMAKE_ARGS:-}
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD_DIR" --parallel "$JOBS" --target "$@"
  else
    cmake --build "$BUILD_DIR" --parallel "$JOBS"
  fi
}

# Configures a clang build folder `dir` with the sanitizers given (address;undefined or thread),
# the test suites it makes and further CMake arguments (again each time, so the folder always
# follows this script). Optimised lightly (-O1) with line tables for the reports; it links the
# factory content of the main build folder rather than rendering its own, and its shared-code
# library holds the engine only, unless a suite needs the whole program (the hosted plug-in).
taktiva_configure_sanitizer_build() {
  local dir="$1" sanitizers="$2" suites="$3" engine_only=ON suite
  shift 3
  for suite in $suites; do
    case "$suite" in host|standalone) engine_only=OFF ;; esac
  done
  "$ROOT/scripts/install-deps" sanitizers
  mkdir -p "$dir"
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
      "-DTAKTIVA_SANITIZERS=$sanitizers" \
      "-DTAKTIVA_PREBUILT_CONTENT=$BUILD_DIR" \
      -DTAKTIVA_BUILD_BENCHMARKS=OFF \
      -DTAKTIVA_TEST_OPTIMIZATION=-O0 \
      "-DTAKTIVA_ENGINE_ONLY=$engine_only" \
      "-DTAKTIVA_TEST_SUITES=$(echo $suites | tr ' ' ';')" \
      "$@" > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
}

# The build folders of the AddressSanitizer + UndefinedBehaviorSanitizer tests, which the fuzz
# harnesses share (they need the coverage instrumentation everywhere anyway), of the
# ThreadSanitizer tests, and of the hosted plug-in under ThreadSanitizer (the whole program).
ASAN_DIR="${TAKTIVA_ASAN_BUILD_DIR:-$ROOT/build-asan}"
TSAN_DIR="${TAKTIVA_TSAN_BUILD_DIR:-$ROOT/build-tsan}"
TSAN_HOST_DIR="${TAKTIVA_TSAN_HOST_BUILD_DIR:-$ROOT/build-tsan-host}"

# The sanitizer builds link the factory content the main build renders.
taktiva_build_content() {
  taktiva_build taktiva_binary_data taktiva_factory_samples taktiva_midi_files
}

taktiva_configure_asan_build() {
  "$ROOT/scripts/install-deps" sanitizers
  taktiva_build_content
  taktiva_configure_sanitizer_build "$ASAN_DIR" "address;undefined" "${ASAN_SUITES[*]}" -DTAKTIVA_BUILD_FUZZERS=ON
}

# The sanitizers of the ThreadSanitizer build, which the fuzz harnesses CI runs share: ThreadSanitizer
# alone (it cannot be joined with AddressSanitizer, and undefined behaviour is the AddressSanitizer
# build's to find).
TSAN_SANITIZERS="thread"

# The ThreadSanitizer build of the threaded suites, with the fuzz harnesses and the coverage
# instrumentation they need (scripts/sanitize builds the suites, scripts/fuzz --threads the harnesses).
taktiva_configure_tsan_build() {
  "$ROOT/scripts/install-deps" sanitizers
  taktiva_build_content
  taktiva_configure_sanitizer_build "$TSAN_DIR" "$TSAN_SANITIZERS" "${TSAN_SUITES[*]}" -DTAKTIVA_BUILD_FUZZERS=ON
}

# The libFuzzer harnesses of fuzz/, one per road outside data comes in by.
FUZZ_HARNESSES=(state_blob presets patterns samples midi_host archives)

# The suites built and run under AddressSanitizer and UndefinedBehaviorSanitizer: the engine and
# everything that reads outside data (the interface suites are left to the plain build).
ASAN_SUITES=(foundation plugin presets network sampler sampler_effects sequencer processor shell)
# The suites built and run under ThreadSanitizer: those that run threads (hosts' threads, the
# audio thread, the worker pool, the impulse-response threads, the parameter connectors). The
# hosted plug-in (host) runs there too, but it needs the whole program built under
# ThreadSanitizer: scripts/sanitize runs it when asked (--host).
TSAN_SUITES=(foundation plugin sampler sampler_effects sequencer processor)

# Every sanitizer finds the symbolizer it names functions with on the PATH.
if [ -d /usr/lib/llvm-14/bin ]; then
  export PATH="$PATH:/usr/lib/llvm-14/bin"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp}"
