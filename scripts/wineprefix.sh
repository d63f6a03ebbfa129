# Sourced by the launchers: the user's own Wine prefix, the program's build,
# and Linux paths in the programs' form. Everything it prints goes to
# standard error, so a launcher's standard output is the program's alone.

# Exports the Wine settings and the prefix: $DYADEX_WINEPREFIX as it is
# when set, else the user's own, $XDG_DATA_HOME/dyadex/wineprefix, made once.
use_wine_prefix() {
  local data=${XDG_DATA_HOME:-$HOME/.local/share}/dyadex
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -n "${DYADEX_WINEPREFIX:-}" ]; then
    export WINEPREFIX=$DYADEX_WINEPREFIX
    return 0
  fi
  export WINEPREFIX=$data/wineprefix
  local marker="$WINEPREFIX/.dyadex-ready-1"
  if [ ! -f "$marker" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX" >&2
    mkdir -p "$(dirname "$WINEPREFIX")"
    rm -rf "$WINEPREFIX"
    { wineboot --init || wine wineboot --init; } </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$marker"
  fi
  # Prefixes made before the font settings get them without being remade.
  [ -f "$WINEPREFIX/.dyadex-fonts-1" ] || set_wine_fonts
  [ -f "$WINEPREFIX/.dyadex-dotfiles-1" ] || set_wine_dotfiles
}

# Linux names that begin with a dot (.git, .config, .bashrc) are ordinary
# files: Wine would otherwise report each as hidden, and every task that
# leaves hidden files alone would leave them out. A file keeps the hidden
# attribute a Windows program gave it.
set_wine_dotfiles() {
  wine reg add 'HKCU\Software\Wine' \
    /v ShowDotFiles /t REG_SZ /d Y /f </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.dyadex-dotfiles-1"
}

# The faces the program asks for by name, in the prefix $WINEPREFIX: Wine
# ships MS Sans Serif (fonts-wine) but no Arial, which would otherwise fall
# back to a serif face; Liberation Sans has Arial's metrics.
set_wine_fonts() {
  # Dialogs are laid out for an 8-point Helv.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v Helv /t REG_SZ /d "MS Sans Serif" /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v Arial /t REG_SZ /d "Liberation Sans" /f </dev/null >/dev/null 2>&1
  # No wait for the server to end: a copy of the program already running in
  # the prefix would keep it up, and the next start reads the same server.
  touch "$WINEPREFIX/.dyadex-fonts-1"
}

# Runs wine with its arguments, leaving out of its standard error the
# notices Wine prints about the Linux devices behind drive Z:, which say
# nothing about the program; the exit code is the program's.
run_wine() {
  wine "$@" 2> >(grep -v --line-buffered 'Read access denied for device' >&2)
}

# Prints the path of <build>/bin/$1.exe: of $DYADEX_BUILD when set, else of
# an existing build of the source tree $2, else of one made now (without
# the tests) in $2/build-run.
find_program() {
  local name=$1 top=$2 b
  if [ -n "${DYADEX_BUILD:-}" ]; then
    [ -f "$DYADEX_BUILD/bin/$name.exe" ] || { echo "no $name.exe in $DYADEX_BUILD/bin" >&2; return 1; }
    printf '%s' "$DYADEX_BUILD/bin/$name.exe"
    return 0
  fi
  for b in "$top/build" "$top/build-run"; do
    [ -f "$b/bin/$name.exe" ] && { printf '%s' "$b/bin/$name.exe"; return 0; }
  done
  . "$top/scripts/packages.sh"
  ensure_packages cmake ninja-build g++-mingw-w64-x86-64 wine wine64 >&2
  b=$top/build-run
  echo "Building $name in $b" >&2
  cmake -S "$top" -B "$b" -G Ninja -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" >&2 || return 1
  cmake --build "$b" --target "$name" >&2 || return 1
  printf '%s' "$b/bin/$name.exe"
}

# A Linux path (relative ones from the current directory) in the programs'
# form: the drive Z: is the Linux root.
windows_path() {
  local p
  p=$(realpath -m -- "$1")
  printf 'Z:%s' "${p//\//\\}"
}
