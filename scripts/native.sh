# Sourced by scripts/test.sh and bench/compare.sh: the native Linux build of
# the console runner, made with the host compiler from the same CMake tree.

# build_native BUILD [TARGET [CMAKE-OPTION...]]: configures BUILD/native once
# and builds TARGET there (everything when none is named); the runner is
# then BUILD/bin/dyadexc, beside the Windows build's dyadexc.exe.
build_native() {
  local build=$1 target=${2:-} native=$1/native
  shift $(($# < 2 ? $# : 2))
  if [ ! -f "$native/build.ninja" ]; then
    cmake -S "$top" -B "$native" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
      -DDYADEX_BIN_DIR="$build/bin" "$@" || return 1
  fi
  cmake --build "$native" ${target:+--target "$target"}
}
