#!/usr/bin/env bash
# Dyadex's console runner side by side with what a Linux user would use
# instead, on the same generated trees, in one run: the native dyadexc and
# the Windows build's dyadexc.exe under Wine, each
#   preview    dyadexc /preview   against  rsync -ai --dry-run --update, both ways
#   drift      dyadexc            against  rsync -a --update, both ways
#   updates    dyadexc on the drift without its new files: the cost of an
#              update alone, in the 1,500 directories and in the one large
#   fresh      dyadexc            against  cp -a (20,000 small files; large files)
# beside the disk's own write (dd conv=fdatasync) and read (a large file read
# with its pages dropped from the cache) speeds.
#
# Usage: bench/compare.sh [build-dir [earlier-build-dir]]
#   build-dir:         the Windows build (made when missing); the native
#                      runner is built beside it in build-dir/native
#   earlier-build-dir: a build of another version (cmake's build tree, with
#                      bin/dyadexc.exe) whose dyadexc runs beside this one
#                      on the same trees, for figures before and after
#   DYADEX_COMPARE_LARGE_MB  large files together, in MB (default 1024)
#   DYADEX_COMPARE_ROUNDS    rounds of each preview, best taken (default 3)
#   DYADEX_COMPARE_BIG=0     leave out the reconcile of the 50,000-file
#                            directory pair (about two minutes, see below)
#   DYADEX_COMPARE_CLEAN=1   remove the trees afterwards (kept otherwise, so
#                            the next run need not make them again)
#
# The trees are made once by maketrees.py under /tmp/DXCMP/GEN and copied
# afresh (cp -a --sparse=never, so that every tool reads and writes real
# blocks) into /tmp/DXCMP/W before every run that writes. Before each timed
# run the data is synced and the source's pages dropped from the page cache;
# each copy is timed alone and again with the sync that puts it on the disk.
# After each run the trees the tools left are compared (the set of files,
# sizes, modification times; the previews' plans, file by file and way by
# way, with the drift maketrees.py made): the native dyadexc, the Wine one
# and rsync or cp must leave the same trees. A difference is printed and
# ends the benchmark with exit code 1 once the table is out. A small pair of
# edge cases shows where rsync --update and dyadexc decide otherwise by
# their own rules (sizes, one-second steps); each must do as its rules say.
# Last comes a table of the native runner's goals, each met or not.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
# Wine refuses a relative prefix, so the build dirs are made absolute.
build=$(realpath -m "${1:-$top/build-compare}")
earlier=""
if [ -n "${2:-}" ]; then earlier=$(realpath -m "$2"); fi
large_mb=${DYADEX_COMPARE_LARGE_MB:-1024}
rounds=${DYADEX_COMPARE_ROUNDS:-3}
big_reconcile=${DYADEX_COMPARE_BIG:-1}
work=/tmp/DXCMP        # Z:\tmp\DXCMP to the program: 8.3 names throughout
gen=$work/GEN
w=$work/W
win='Z:\tmp\DXCMP'
helper="$top/bench/compare.py"

die() {
  echo "compare.sh: $*" >&2
  exit 1
}
started=$(date +%s)

# --- what it needs ----------------------------------------------------------

. "$top/scripts/packages.sh"
. "$top/scripts/native.sh"
ensure_packages rsync python3 cmake ninja-build g++ g++-mingw-w64-x86-64 wine wine64

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" >/dev/null
fi
mkdir -p "$work"
cmake --build "$build" --target dyadexc >"$work/BUILD.LOG" 2>&1 || {
  tail -n 30 "$work/BUILD.LOG" >&2
  die "building dyadexc in $build failed (cmake --build $build --target dyadexc)"
}
exe=$build/bin/dyadexc.exe
[ -f "$exe" ] || die "the build made no $exe"
build_native "$build" dyadexc -DBUILD_TESTING=OFF >"$work/NATIVE.LOG" 2>&1 || {
  tail -n 30 "$work/NATIVE.LOG" >&2
  die "building the native dyadexc in $build/native failed"
}
native_exe=$build/bin/dyadexc
[ -x "$native_exe" ] || die "the native build made no $native_exe"
old_exe=""
if [ -n "$earlier" ]; then
  old_exe=$earlier/bin/dyadexc.exe
  [ -f "$old_exe" ] || die "no $old_exe: build it first (cmake --build $earlier --target dyadexc)"
fi

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.dyadex-ready" ]; then
  echo "Creating the Wine prefix in $WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.dyadex-ready"
fi
# One server for the whole run, so that no run pays for starting it.
wineserver -p </dev/null >/dev/null 2>&1
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$w"
  if [ "${DYADEX_COMPARE_CLEAN:-0}" = 1 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

mkdir -p "$work"
python3 "$top/bench/maketrees.py" "$gen"
python3 "$top/bench/maketrees.py" "$gen" --large-mb "$large_mb"
rm -rf "$w"
mkdir -p "$w"

# --- helpers ------------------------------------------------------------------

declare -A ms            # milliseconds of each timed step
declare -A goal          # the native runner's time over its peer's
failures=()              # results that disagree, printed after the table

# timed NAME command...: runs the command and keeps its time; a failure ends
# the benchmark with the command's own error output.
timed() {
  local name=$1 start end rc=0
  shift
  start=$(date +%s%N)
  "$@" || rc=$?
  end=$(date +%s%N)
  if [ $rc -ne 0 ]; then
    for f in "$work"/LAST.ERR "$work"/LAST.OUT; do
      if [ -s "$f" ]; then tail -n 20 "$f" >&2; fi
    done
    die "$name failed (exit code $rc): $*"
  fi
  ms[$name]=$(( (end - start) / 1000000 ))
}

# best NAME ROUNDS command...: the shortest of ROUNDS runs.
best() {
  local name=$1 n=$2 i least=""
  shift 2
  for ((i = 0; i < n; i++)); do
    timed "$name" "$@"
    if [ -z "$least" ] || [ "${ms[$name]}" -lt "$least" ]; then least=${ms[$name]}; fi
  done
  ms[$name]=$least
}

dyadexc() {
  wine "$exe" "$@" </dev/null >"$work/LAST.OUT" 2>"$work/LAST.ERR"
}
dyadexc_old() {
  wine "$old_exe" "$@" </dev/null >"$work/LAST.OUT" 2>"$work/LAST.ERR"
}
native() {
  "$native_exe" "$@" </dev/null >"$work/LAST.OUT" 2>"$work/LAST.ERR"
}
peer() {
  "$@" >"$work/LAST.OUT" 2>"$work/LAST.ERR"
}
rsync_both() {   # rsync_both ONE TWO OPTIONS...: tree 1 to tree 2, then back
  local one=$1 two=$2
  shift 2
  rsync "$@" "$w/$one/" "$w/$two/" >"$work/R12.LOG" 2>"$work/LAST.ERR"
  rsync "$@" "$w/$two/" "$w/$one/" >"$work/R21.LOG" 2>>"$work/LAST.ERR"
}

# settle TREE...: everything on the disk, the trees' pages out of the cache.
settle() {
  sync
  python3 "$helper" evict "$@"
}

reset_pair() {   # reset_pair ONE TWO: the drift pair as it was made
  local t
  for t in "$@"; do
    rm -rf "${w:?}/$t"
    cp -a --sparse=never "$gen/$t" "$w/$t"
  done
  settle "${@/#/$w/}"
}

# A version-two script of one task: no confirmations, both trees updated,
# sub-directories reconciled and made, no log.
write_script() {   # write_script FILE DIR1 DIR2 (names below W)
  printf '%s\r\n' '[Dyadex]' 'Version=2.00.16' 'LogFileOn=0' 'LogFileName=' \
    'EraseOldLogs=0' 'IsMaximised=0' 'HasFocus=1' '[Task 1]' 'TaskWndState=1' \
    'TaskWndSize=0,0,300,200' 'TaskName=Compare' "RecDir1=$win\\W\\$2" \
    "RecDir2=$win\\W\\$3" 'IncludeMask0=*|*' \
    'StartTimeLimit=01-Jan-1980 00:00:00' 'EndTimeLimit=31-Dec-2099 23:59:58' \
    'OptionsFlags=00011110000' >"$1"
}

check_same() {   # check_same A B NAME_A NAME_B: a difference is a finding
  local rc=0
  python3 "$helper" same "$@" >"$work/DIFF.TXT" || rc=$?
  cat "$work/DIFF.TXT"
  [ $rc -eq 0 ] || failures+=("$3 and $4 differ (see above)")
}
check_plan() {
  if ! python3 "$helper" sameplan "$@" >"$work/DIFF.TXT"; then
    cat "$work/DIFF.TXT"
    failures+=("the plans of $3 and $4 differ (see above)")
  fi
}

# --- the machine and Wine's start-up -------------------------------------------

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo "machine: $(nproc) cores, $cpu, $(wine --version 2>/dev/null), $(rsync --version | head -1 | awk '{print "rsync", $3}'), $(cp --version | head -1)"
echo "source: $(git -C "$top" log -1 --format='%h %cd' --date=format:'%Y-%m-%d %H:%M' 2>/dev/null || echo unknown)$(git -C "$top" status --porcelain --untracked-files=no 2>/dev/null | grep -q . && echo ', with changes not yet committed')"
if [ -n "$old_exe" ]; then echo "earlier build beside it: $old_exe"; fi
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
best startup_cmd 5 peer wine cmd /c exit
best startup_help 5 dyadexc /?
best startup_native 5 native /?
startup=${ms[startup_help]}

# --- the disk ---------------------------------------------------------------------

echo "disk: writing and reading $large_mb MB"
timed disk_write peer dd if=/dev/zero of="$w/DD.TMP" bs=1M count="$large_mb" conv=fdatasync
rm -f "$w/DD.TMP"
cp -a "$gen/LARGE" "$w/LARGE"
settle "$w/LARGE"
read_all() { cat "$@" >/dev/null; }
timed disk_read read_all "$w"/LARGE/*.BIN

# --- preview --------------------------------------------------------------------

write_script "$work/PAIR.DYX" ONE TWO
write_script "$work/BIGP.DYX" BIG1 BIG2

preview() {   # preview KEY ONE TWO SCRIPT LST
  local key=$1 one=$2 two=$3 script=$4 lst=$5 i
  echo "preview: $one and $two, best of $rounds"
  ms[pv_dyx_$key]=""; ms[pv_rsy_$key]=""; ms[pv_old_$key]=""; ms[pv_nat_$key]=""
  for ((i = 0; i < rounds; i++)); do
    local d r n
    if [ -n "$old_exe" ]; then
      timed pv_once dyadexc_old /preview "$win\\$script"
      if [ -z "${ms[pv_old_$key]}" ] || [ "${ms[pv_once]}" -lt "${ms[pv_old_$key]}" ]; then ms[pv_old_$key]=${ms[pv_once]}; fi
    fi
    timed pv_once dyadexc /preview "/report:$win\\PLAN.TXT" "$win\\$script"
    d=${ms[pv_once]}
    timed pv_once native /preview "/report:$win\\NPLAN.TXT" "$win\\$script"
    n=${ms[pv_once]}
    timed pv_once rsync_both "$one" "$two" -ai --dry-run --update
    r=${ms[pv_once]}
    if [ -z "${ms[pv_dyx_$key]}" ] || [ "$d" -lt "${ms[pv_dyx_$key]}" ]; then ms[pv_dyx_$key]=$d; fi
    if [ -z "${ms[pv_nat_$key]}" ] || [ "$n" -lt "${ms[pv_nat_$key]}" ]; then ms[pv_nat_$key]=$n; fi
    if [ -z "${ms[pv_rsy_$key]}" ] || [ "$r" -lt "${ms[pv_rsy_$key]}" ]; then ms[pv_rsy_$key]=$r; fi
  done
  python3 "$helper" rsyncplan "$work/RSY_$key.PLN" "$work/R12.LOG" "$work/R21.LOG"
  python3 "$helper" dyxplan "$work/DYX_$key.PLN" "$work/PLAN.TXT"
  python3 "$helper" dyxplan "$work/NAT_$key.PLN" "$work/NPLAN.TXT"
  check_plan "$work/DYX_$key.PLN" "$work/RSY_$key.PLN" "dyadexc /preview" "rsync --dry-run" "$gen/$lst"
  check_plan "$work/NAT_$key.PLN" "$work/RSY_$key.PLN" "the native dyadexc /preview" "rsync --dry-run" "$gen/$lst"
  if ! cmp -s "$work/PLAN.TXT" "$work/NPLAN.TXT"; then
    diff "$work/PLAN.TXT" "$work/NPLAN.TXT" | head -n 20
    failures+=("the reports of the Wine and the native dyadexc /preview differ (see above)")
  fi
}

reset_pair ONE TWO BIG1 BIG2
python3 "$helper" manifest "$w" "$work/BEFORE.MAN"
preview pair ONE TWO PAIR.DYX ONE.LST
preview big BIG1 BIG2 BIGP.DYX BIG1.LST
python3 "$helper" manifest "$w" "$work/AFTER.MAN"
check_same "$work/BEFORE.MAN" "$work/AFTER.MAN" "the trees before the previews" "the trees after them"

# --- reconcile the drift, both ways ------------------------------------------------

# drift_by TAG KEY ONE TWO COMMAND...: the pair as it was made, the command
# timed alone and with its sync; the trees' manifests are kept as
# TAG_KEY1.MAN and TAG_KEY2.MAN.
drift_by() {
  local tag=$1 key=$2 one=$3 two=$4
  shift 4
  reset_pair "$one" "$two"
  timed rc_${tag,,}_$key "$@"
  timed rc_${tag,,}_sync_$key sync
  python3 "$helper" manifest "$w/$one" "$work/${tag}_${key}1.MAN"
  python3 "$helper" manifest "$w/$two" "$work/${tag}_${key}2.MAN"
}
drift() {   # drift KEY ONE TWO SCRIPT
  local key=$1 one=$2 two=$3 script=$4
  echo "reconcile: $one and $two"
  drift_by DYX "$key" "$one" "$two" dyadexc "$win\\$script"
  drift_by RSY "$key" "$one" "$two" rsync_both "$one" "$two" -a --update
  drift_by NAT "$key" "$one" "$two" native "$win\\$script"
  check_same "$work/DYX_${key}1.MAN" "$work/DYX_${key}2.MAN" "$one after dyadexc" "$two after dyadexc"
  check_same "$work/RSY_${key}1.MAN" "$work/RSY_${key}2.MAN" "$one after rsync" "$two after rsync"
  check_same "$work/DYX_${key}1.MAN" "$work/RSY_${key}1.MAN" "$one after dyadexc" "$one after rsync"
  check_same "$work/DYX_${key}2.MAN" "$work/RSY_${key}2.MAN" "$two after dyadexc" "$two after rsync"
  check_same "$work/NAT_${key}1.MAN" "$work/RSY_${key}1.MAN" "$one after the native dyadexc" "$one after rsync"
  check_same "$work/NAT_${key}2.MAN" "$work/RSY_${key}2.MAN" "$two after the native dyadexc" "$two after rsync"
  if [ -n "$old_exe" ]; then
    drift_by OLD "$key" "$one" "$two" dyadexc_old "$win\\$script"
    check_same "$work/OLD_${key}1.MAN" "$work/DYX_${key}1.MAN" "$one after the earlier dyadexc" "$one after dyadexc"
  fi
  updates_only "$key" "$one" "$two" "$script"
  rm -rf "${w:?}/$one" "${w:?}/$two"
}

# updates_only KEY ONE TWO SCRIPT: the drift less the files on one side only
# (which a run makes new), so that every copy is an update.
updates_only() {
  local key=$1 one=$2 two=$3 script=$4 lst tool
  if [ "$key" = pair ]; then lst=$gen/ONE.LST; else lst=$gen/BIG1.LST; fi
  ms[up_n_$key]=$(awk '$2 == $3' "$lst" | wc -l)
  for tool in dyadexc native dyadexc_old; do
    if [ $tool = dyadexc_old ] && [ -z "$old_exe" ]; then continue; fi
    reset_pair "$one" "$two"
    awk -v w="$w" -v a="$one" -v b="$two" '$2 != $3 {
        p = $1; gsub(/\\/, "/", p); print w "/" ($2 == 1 ? a : b) "/" p }' "$lst" |
      xargs -r rm -f --
    settle "$w/$one" "$w/$two"
    timed "up_${tool}_$key" $tool "$win\\$script"
  done
}
drift pair ONE TWO PAIR.DYX
# The few cases on which the two legitimately decide otherwise, on a pair of
# their own (the generated trees have none of them): each tool must leave
# that pair as its own rules say.
edge_cases() {
  local tool rc
  echo "edge cases: same time and other size, one second newer, half a second newer, two seconds newer"
  write_script "$work/EDGE.DYX" EG1 EG2
  for tool in dyadexc native rsync; do
    rm -rf "$w/EG1" "$w/EG2"
    python3 "$helper" edge make "$w"
    if [ $tool = dyadexc ]; then
      timed edge_dyx dyadexc "$win\\EDGE.DYX"
    elif [ $tool = native ]; then
      timed edge_nat native "$win\\EDGE.DYX"
    else
      timed edge_rsy rsync_both EG1 EG2 -a --update
    fi
    rc=0
    python3 "$helper" edge check $tool "$w" >"$work/DIFF.TXT" || rc=$?
    cat "$work/DIFF.TXT"
    [ $rc -eq 0 ] || failures+=("$tool decided the edge cases otherwise than expected (see above)")
  done
  rm -rf "$w/EG1" "$w/EG2"
}
edge_cases

# A new file in a directory of 50,000 costs dyadexc under Wine some 20 ms,
# against 1 ms in a directory of a dozen (Wine looks through the whole
# directory for each name that does not exist yet); an earlier build pays
# that for every copy, its temporary file's name included.
# DYADEX_COMPARE_BIG=0 leaves this run out.
if [ "$big_reconcile" = 1 ]; then
  drift big BIG1 BIG2 BIGP.DYX
else
  rm -rf "$w/BIG1" "$w/BIG2"
fi

# --- a fresh copy into an empty tree -----------------------------------------------

# fresh_by RUNNER TAG KEY SOURCE NAME: the runner's copy of SOURCE into an
# empty OUT, timed alone and with its sync; its manifest is kept as
# F<TAG>_KEY.MAN, and each large file must be its source's.
fresh_by() {
  local runner=$1 tag=$2 key=$3 src=$4 name=$5 f
  mkdir "$w/OUT"
  settle "$w/$src"
  timed fr_${tag}_$key $runner "$win\\FR_$key.DYX"
  timed fr_${tag}_sync_$key sync
  python3 "$helper" manifest "$w/OUT" "$work/F${tag}_$key.MAN"
  if [ "$key" = large ]; then
    for f in "$w/$src"/*; do
      cmp -s "$f" "$w/OUT/${f##*/}" || failures+=("$name's copy of ${f##*/} is not the same as its source")
    done
  fi
  rm -rf "$w/OUT"
}
fresh() {   # fresh KEY SOURCE
  local key=$1 src=$2
  echo "fresh copy: $src"
  write_script "$work/FR_$key.DYX" "$src" OUT
  python3 "$helper" manifest "$w/$src" "$work/SRC_$key.MAN"
  rm -rf "$w/OUT"
  fresh_by dyadexc dyx "$key" "$src" dyadexc
  fresh_by native nat "$key" "$src" "the native dyadexc"
  if [ -n "$old_exe" ]; then fresh_by dyadexc_old old "$key" "$src" "the earlier dyadexc"; fi
  settle "$w/$src"
  timed fr_cp_$key peer cp -a "$w/$src" "$w/OUT"
  timed fr_cp_sync_$key sync
  python3 "$helper" manifest "$w/OUT" "$work/FCP_$key.MAN"
  check_same "$work/SRC_$key.MAN" "$work/FCP_$key.MAN" "$src" "cp -a's copy"
  check_same "$work/Fdyx_$key.MAN" "$work/FCP_$key.MAN" "dyadexc's copy" "cp -a's copy"
  check_same "$work/Fnat_$key.MAN" "$work/FCP_$key.MAN" "the native dyadexc's copy" "cp -a's copy"
  rm -rf "$w/OUT"
}
reset_pair ONE
fresh small ONE
fresh large LARGE

# --- the figures ---------------------------------------------------------------------

sec() { awk -v m="$1" 'BEGIN { printf "%.2f", m / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "-"; else printf "%.2f", a / b }'; }
us_each() { awk -v m="$1" -v n="$2" 'BEGIN { printf "%.1f", m * 1000 / n }'; }
ms_each() { awk -v m="$1" -v n="$2" 'BEGIN { printf "%.2f", m / n }'; }
mb_s() { awk -v b="$1" -v m="$2" 'BEGIN { if (m <= 0) print "-"; else printf "%.0f", b / 1048576 / (m / 1000) }'; }
per_s() { awk -v n="$1" -v m="$2" 'BEGIN { if (m <= 0) print "-"; else printf "%.0f", n / (m / 1000) }'; }
less_startup() { local v=$(( $1 - startup )); [ $v -gt 0 ] || v=1; echo $v; }
count() { read -r files dirs bytes < <(python3 "$helper" size "$@"); }
# old SECONDS-TEXT: the earlier build's cell ("-" without one).
old() { if [ -n "$old_exe" ]; then echo "$1"; else echo "-"; fi; }

echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); whole run $(( $(date +%s) - started )) s"
echo "start-up: wine cmd /c exit ${ms[startup_cmd]} ms, dyadexc /? ${ms[startup_help]} ms under Wine, ${ms[startup_native]} ms natively (best of 5;"
echo "  the \"less start-up\" figures below take the Wine one off each run under Wine)"
echo "disk: write $(mb_s $((large_mb << 20)) "${ms[disk_write]}") MB/s (dd conv=fdatasync, $large_mb MB)," \
  "read $(mb_s $((large_mb << 20)) "${ms[disk_read]}") MB/s (the large files, pages dropped first)"
echo
echo "| run | native dyadexc | dyadexc under Wine | peer | native / peer | Wine / peer | Wine less start-up / peer | earlier build |"
echo "|---|---|---|---|---|---|---|---|"
for key in pair big; do
  if [ $key = pair ]; then gen_one=$gen/ONE gen_two=$gen/TWO label="1,500 directories"; else gen_one=$gen/BIG1 gen_two=$gen/BIG2 label="one 50,000-file directory"; fi
  count "$gen_one" "$gen_two"
  entries=$((files + dirs))
  planned=$(wc -l <"$work/RSY_$key.PLN")
  d=${ms[pv_dyx_$key]} r=${ms[pv_rsy_$key]} n=${ms[pv_nat_$key]} dl=$(less_startup "${ms[pv_dyx_$key]}")
  goal[pv_$key]=$(ratio "$n" "$r")
  echo "| preview, $label ($entries entries, $planned to copy) | $(sec "$n") s, $(us_each "$n" $entries) us/entry | $(sec "$d") s, $(us_each "$dl" $entries) us/entry | rsync -ai --dry-run --update both ways: $(sec "$r") s, $(us_each "$r" $entries) us/entry | ${goal[pv_$key]} | $(ratio "$d" "$r") | $(ratio "$dl" "$r") | $(old "$(sec "${ms[pv_old_$key]:-0}") s") |"
done
for key in pair big; do
  if [ $key = pair ]; then label="1,500 directories"; else label="one 50,000-file directory"; fi
  if [ -z "${ms[rc_dyx_$key]:-}" ]; then
    echo "| reconcile both ways, $label | not run (DYADEX_COMPARE_BIG=0 left it out) | | | | | | |"
    continue
  fi
  planned=$(wc -l <"$work/RSY_$key.PLN")
  d=${ms[rc_dyx_$key]} r=${ms[rc_rsy_$key]} n=${ms[rc_nat_$key]} dl=$(less_startup "${ms[rc_dyx_$key]}")
  goal[rc_$key]=$(ratio "$n" "$r")
  echo "| reconcile both ways, $label ($planned copies) | $(sec "$n") s (+$(sec "${ms[rc_nat_sync_$key]}") s sync), $(ms_each $((n - ms[pv_nat_$key])) "$planned") ms/copy beyond its preview | $(sec "$d") s (+$(sec "${ms[rc_dyx_sync_$key]}") s sync), $(ms_each $((d - ms[pv_dyx_$key])) "$planned") ms/copy beyond its preview | rsync -a --update both ways: $(sec "$r") s (+$(sec "${ms[rc_rsy_sync_$key]}") s sync), $(ms_each $((r - ms[pv_rsy_$key])) "$planned") ms/copy beyond its dry run | ${goal[rc_$key]} | $(ratio "$d" "$r") | $(ratio "$dl" "$r") | $(old "$(sec "${ms[rc_old_$key]:-0}") s, $(ms_each $((${ms[rc_old_$key]:-0} - ${ms[pv_old_$key]:-0})) "$planned") ms/copy") |"
done
# The cost of an update alone, beyond the preview, in each pair.
for key in pair big; do
  if [ $key = pair ]; then label="1,500 directories"; else label="one 50,000-file directory"; fi
  [ -n "${ms[up_dyadexc_$key]:-}" ] || continue
  n=${ms[up_n_$key]} d=${ms[up_dyadexc_$key]} nt=${ms[up_native_$key]}
  echo "| updates only, $label ($n updates) | $(sec "$nt") s, $(ms_each $((nt - ms[pv_nat_$key])) "$n") ms/update beyond its preview | $(sec "$d") s, $(ms_each $((d - ms[pv_dyx_$key])) "$n") ms/update beyond its preview | | | | | $(old "$(sec "${ms[up_dyadexc_old_$key]:-0}") s, $(ms_each $((${ms[up_dyadexc_old_$key]:-0} - ${ms[pv_old_$key]:-0})) "$n") ms/update") |"
done
for key in small large; do
  if [ $key = small ]; then count "$gen/ONE"; label="fresh copy, $files files in $dirs directories"; else count "$gen/LARGE"; label="fresh copy, $files large files"; fi
  mb=$((bytes >> 20))
  d=${ms[fr_dyx_$key]} c=${ms[fr_cp_$key]} n=${ms[fr_nat_$key]} dl=$(less_startup "${ms[fr_dyx_$key]}")
  ds=$((d + ms[fr_dyx_sync_$key])) cs=$((c + ms[fr_cp_sync_$key])) ns=$((n + ms[fr_nat_sync_$key]))
  goal[fr_$key]=$(ratio "$n" "$c") goal[frs_$key]=$(ratio "$ns" "$cs")
  if [ $key = small ]; then nn=", $(per_s "$files" "$n") files/s" dn=", $(per_s "$files" "$d") files/s" cn=", $(per_s "$files" "$c") files/s"; else nn="" dn="" cn=""; fi
  echo "| $label, $mb MB | $(sec "$n") s, $(mb_s "$bytes" "$n") MB/s$nn; with sync $(mb_s "$bytes" "$ns") MB/s | $(sec "$d") s, $(mb_s "$bytes" "$d") MB/s$dn; with sync $(mb_s "$bytes" "$ds") MB/s | cp -a: $(sec "$c") s, $(mb_s "$bytes" "$c") MB/s$cn; with sync $(mb_s "$bytes" "$cs") MB/s | ${goal[fr_$key]} (with sync ${goal[frs_$key]}) | $(ratio "$d" "$c") (with sync $(ratio "$ds" "$cs")) | $(ratio "$dl" "$c") | $(old "$(sec "${ms[fr_old_$key]:-0}") s, $(mb_s "$bytes" "${ms[fr_old_$key]:-0}") MB/s") |"
done

# The native runner's goals: its time over its peer's at most so much.
echo
echo "| goal for the native dyadexc | native / peer | at most | met |"
echo "|---|---|---|---|"
goal_row() {   # goal_row TEXT RATIO LIMIT
  local met
  if [ "$2" = - ] || [ -z "$2" ]; then met="not measured"
  elif awk -v r="$2" -v l="$3" 'BEGIN { exit !(r <= l) }'; then met=yes
  else met=no; fi
  echo "| $1 | $2 | $3 | $met |"
}
goal_row "preview of the 1,500 directories, against rsync's dry run both ways" "${goal[pv_pair]}" 1.5
goal_row "reconcile both ways of the 1,500 directories, against rsync -a --update both ways" "${goal[rc_pair]}" 2
goal_row "fresh copy of the small files, against cp -a (at least half as fast)" "${goal[fr_small]}" 2
goal_row "reconcile of the 50,000-file directory, against rsync's" "${goal[rc_big]:--}" 3
goal_row "fresh copy of the large files with sync, against cp -a with sync (at least 80%)" "${goal[frs_large]}" 1.25

if [ ${#failures[@]} -gt 0 ]; then
  echo
  echo "compare.sh: the results disagree:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo
echo "the native and the Wine dyadexc's results and their peers' agree: the same files with the same sizes and modification times;"
echo "on the edge cases each decided by its own rules, as expected."
