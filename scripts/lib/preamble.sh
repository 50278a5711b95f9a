# The preamble that scripts/test, run, tsan, render-goldens and fuzz share
# (sourced, not run; the script sets `root`, the project's folder, first).
# Installs what the build needs (scripts/setup), sets `jobs` from LUMORA_JOBS
# (default: every core) and points the compiler cache at the project, so that
# clones and work trees share it.
#
# lumora_configure <preset>
#   sets `build` to the tree of a configure preset of CMakePresets.json
#   (sanitize: LUMORA_BUILD_DIR, default build/; tsan: LUMORA_TSAN_DIR,
#   default build-tsan/; fuzz: build-fuzz/; release: build-release/) and
#   configures it from the preset.

"$root/scripts/setup"
jobs=${LUMORA_JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

lumora_configure() {
  case $1 in
    sanitize) build=${LUMORA_BUILD_DIR:-$root/build} ;;
    tsan) build=${LUMORA_TSAN_DIR:-$root/build-tsan} ;;
    fuzz) build=$root/build-fuzz ;;
    release) build=$root/build-release ;;
    *) echo "lumora_configure: unknown preset $1" >&2; return 2 ;;
  esac
  cmake -S "$root" --preset "$1" -B "$build"
}
