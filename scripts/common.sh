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
