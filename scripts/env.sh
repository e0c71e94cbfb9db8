# Sourced by the other scripts: the build folder and ccache settings that let a fresh clone in
# another folder reuse the cache of an earlier one.
QUILLANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QUILLANE_ROOT
export QUILLANE_BUILD_DIR=${QUILLANE_BUILD_DIR:-$QUILLANE_ROOT/build}
export CCACHE_BASEDIR=$QUILLANE_ROOT
export CCACHE_NOHASHDIR=1
# Precompiled headers need pch_defines and time_macros. The cache keeps its check that no header
# changed while a unit compiled: checkouts share one cache, and an entry stored while a rebase
# rewrote a header named the new header's content with a unit compiled from the old one.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# The optimised build folder of local runs and benchmarks (Release).
export QUILLANE_RELEASE_BUILD_DIR=${QUILLANE_RELEASE_BUILD_DIR:-$QUILLANE_ROOT/build-release}
