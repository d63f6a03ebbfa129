#!/usr/bin/env bash
# The native dyadexc beside the Wine one: the same script run by each on
# copies of the same trees must leave the same trees, the same report and
# the same log but for its times. Then the native runner's own cases: its
# exit codes, a drive letter it does not know, a git repository copied.
# Usage: native_test.sh <build-dir> [native-dyadexc]
#   <build-dir> holds bin/dyadexc.exe and is run in $WINEPREFIX; the native
#   runner is <build-dir>/bin/dyadexc unless named.
set -uo pipefail

build=$1
native=${2:-$build/bin/dyadexc}
exe=$build/bin/dyadexc.exe
dir=/tmp/DXN$$
failures=0
trap '[ -n "${DYADEX_KEEP:-}" ] || rm -rf "$dir"' EXIT

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
for f in "$exe" "$native"; do
  [ -f "$f" ] || { echo "FAILED: no $f (scripts/test.sh builds both)"; exit 1; }
done
command -v getfattr >/dev/null || { echo "FAILED: getfattr is missing (package attr)"; exit 1; }
command -v git >/dev/null || { echo "FAILED: git is missing"; exit 1; }

# The build's own prefix unless the suite names one; the native runner
# reads its drive letters there too.
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
win=$(printf 'Z:%s' "${dir//\//\\}")
low=${win,,}

# run_wine OUT ARGS...: dyadexc.exe under Wine; its exit code comes from
# the file it writes at its end, since a start that the Wine server ends
# gives 0 with nothing done (that start is tried once more).
run_wine() {
  local out=$1 try code
  shift
  for try in 1 2; do
    : >"$dir/status"
    DYADEXC_STATUS_FILE="$win\\status" wine "$exe" "$@" </dev/null >"$out" 2>"$out.err"
    code=$(tr -d '\r\n' <"$dir/status")
    if [ -n "$code" ]; then
      tr -d '\r' <"$out" >"$out.tmp" && mv "$out.tmp" "$out"
      return "$code"
    fi
    [ -s "$out" ] && break
  done
  echo "the Wine dyadexc did not reach its end: $(cat "$out.err")" >>"$out"
  return 99
}
run_native() {
  local out=$1
  shift
  env -u DISPLAY "$native" "$@" </dev/null >"$out" 2>"$out.err"
}

# What a tree holds, an entry a line: path, kind; for a file its size,
# content, time to the second, whether its owner may write it and the
# attributes Wine keeps in user.DOSATTRIB. Directory times are left out:
# a run leaves each the time its new entries gave it.
snap() {
  (cd "$1" && find . -mindepth 1 -print0 | sort -z | while IFS= read -r -d '' p; do
    if [ -L "$p" ]; then
      printf '%s\tlink to %s\n' "$p" "$(readlink "$p")"
    elif [ -d "$p" ]; then
      printf '%s\tdir\n' "$p"
    else
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$p" "$(stat -c %s "$p")" \
        "$(md5sum <"$p" | cut -c1-32)" "$(stat -c %Y "$p")" \
        "$(stat -c %A "$p" | cut -c3)" \
        "$(getfattr --only-values -n user.DOSATTRIB "$p" 2>/dev/null)"
    fi
  done)
}
# The log with the time stamps taken out.
untimed() {
  sed -E 's/^((ReconciliationStartedAt|ReconciliationEndedAt|UserCancelledRecAt|ErrorOccurredAt)=).*/\1(time)/' "$1"
}
# The report with the free space of each drive taken out: other work on
# the disk changes it between two runs.
unspaced() {
  awk '/^  [A-Z]: / { $2 = "(free)"; $5 = "(left)" } { print }' "$1"
}
# same <what> <file made by Wine> <file made natively>
same() {
  if ! cmp -s "$2" "$3"; then
    fail "$1 differ between the Wine and the native dyadexc:"
    diff "$2" "$3" | head -n 30
  fi
}

# stamp FILE 'YYYY-MM-DD HH:MM:SS[.N]': a time in UTC.
stamp() { touch -d "$2 UTC" "$1"; }
# put FILE TEXT TIME: a file with its content and time, its parents made.
put() {
  mkdir -p "$(dirname "$1")"
  printf '%s\n' "$2" >"$1"
  stamp "$1" "$3"
}

# --- the pair both runners reconcile ----------------------------------------

gen=$dir/GEN
one=$gen/one two=$gen/two
old='2020-03-01 09:00:00' new='2021-05-04 10:20:30'
put "$one/same.txt" same "$old"; put "$two/same.txt" same "$old"
put "$one/newer in one.txt" "one's" "$new"; put "$two/newer in one.txt" "two's" "$old"
put "$one/NEWER IN TWO.TXT" "one's" "$old"; put "$two/newer in two.txt" "two's, spelt otherwise" "$new"
# One second apart is the same time to a two-second date.
put "$one/onesec.txt" a '2020-06-01 12:00:01'; put "$two/onesec.txt" b '2020-06-01 12:00:00'
put "$one/A long name, with blanks; and more than eight.characters" long "$old"
put "$one/naïve café — Ünïcødé.txt" utf8 "$new"
put "$two/日本語のファイル.txt" utf8 "$old"
put "$one/nanos.txt" nanoseconds '2020-07-01 08:00:00.123456789'
put "$one/readonly.txt" "read-only" "$old"
chmod 444 "$one/readonly.txt"
# A newer file may not replace a read-only one (OverWriteROs is off).
put "$one/kept.txt" newer "$new"; put "$two/kept.txt" "read-only, older" "$old"
chmod 444 "$two/kept.txt"
put "$one/hidden.txt" hidden "$old"
setfattr -n user.DOSATTRIB -v 0x307832 "$one/hidden.txt"
put "$one/.profile" dotfile "$old"
put "$one/.config/app.conf" "dot directory" "$old"
put "$one/run.sh" '#!/bin/sh' "$old"
chmod 755 "$one/run.sh"
put "$one/Sub Dir with a long name/deeper/Ωmega.txt" deep "$new"
put "$two/Другой каталог/файл.txt" "made in one" "$new"
put "$one/both/inner.txt" older "$old"; put "$two/both/inner.txt" newer "$new"
# Links: a file's is read as the file, a directory's is listed and never
# followed, whether it leads out of the tree or into itself.
ln -s same.txt "$one/alias.txt"
put "$gen/outside/o.txt" outside "$new"
ln -s ../outside "$two/ext"
ln -s . "$one/loop"
# Left out: by the exclude masks, and by the date window.
put "$one/copy.BAK" backup "$new"
put "$one/Temp/junk.txt" junk "$new"
put "$one/old.txt" "before the window" '1999-12-31 23:00:00'
put "$two/future.txt" "after the window" '2035-01-01 00:00:00'

script() {   # script FILE ONE TWO FLAGS [LOG]: a one-task script, tree paths below $dir
  local log=${5:-}
  {
    printf '%s\r\n' '[Dyadex]' 'Version=2.00.16'
    if [ -n "$log" ]; then
      printf '%s\r\n' 'LogFileOn=1' "LogFileName=$low\\$log" 'EraseOldLogs=0'
    else
      printf '%s\r\n' 'LogFileOn=0'
    fi
    printf '%s\r\n' '[Task 1]' 'TaskName=Both ways' "RecDir1=$win\\$2" "RecDir2=$win\\$3" \
      'ExcludeMask0=*|*.BAK' 'ExcludeMask1=TEMP|*' \
      'StartTimeLimit=01-Jan-2000 00:00:00' 'EndTimeLimit=31-Dec-2030 23:59:58' \
      "OptionsFlags=$4"
  } >"$1"
}
# No questions, both trees written, sub-directories made, hidden files
# taken, every copy verified.
script "$dir/S.DYX" T\\one T\\two 00011110101 run.log
# The same without hidden files: they are listed as left out, in each tree
# where the run finds them hidden.
script "$dir/S2.DYX" T\\one T\\two 00011110001 run.log
getfattr -n user.DOSATTRIB "$one/hidden.txt" >/dev/null 2>&1 ||
  fail "the fixture: this disk keeps no user.DOSATTRIB"

# each RUNNER TAG: preview, reconcile, and reconcile again without hidden
# files (nothing to do) on a fresh copy of the pair; what it gives is kept
# under $dir/TAG. Before the second run the copy of hidden.txt is made
# newer, so that only the attribute the first run gave it leaves it alone.
each() {
  local runner=$1 out=$dir/$2
  mkdir -p "$out"
  rm -rf "$dir/T" "$dir/run.log"
  cp -a "$gen" "$dir/T"
  $runner "$out/preview.txt" /preview "/report:$win\\pre.rpt" "$win\\S.DYX"
  echo "preview $?" >"$out/codes"
  $runner "$out/reconcile.txt" /yes "/report:$win\\rec.rpt" "$win\\S.DYX"
  echo "reconcile $?" >>"$out/codes"
  stamp "$dir/T/two/hidden.txt" "$new"
  $runner "$out/again.txt" "$win\\S2.DYX"
  echo "again $?" >>"$out/codes"
  mv "$dir/pre.rpt" "$dir/rec.rpt" "$out/" 2>/dev/null
  untimed "$dir/run.log" >"$out/log"
  snap "$dir/T/one" >"$out/one"
  snap "$dir/T/two" >"$out/two"
  mv "$dir/T" "$out/T"
}
each run_wine WINE
each run_native NATIVE
# across RUNNER TAG: the second run again, by the other runner on the trees
# TAG left, must find what TAG's own found.
across() {
  mv "$dir/$2/T" "$dir/T"
  $1 "$dir/$2/across.txt" "$win\\S2.DYX"
  echo "across $?" >>"$dir/$2/codes"
  mv "$dir/T" "$dir/$2/T"
  unspaced "$dir/$2/again.txt" >"$dir/$2/again.cmp"
  unspaced "$dir/$2/across.txt" >"$dir/$2/across.cmp"
}
across run_native WINE
across run_wine NATIVE
same "the native run on the Wine run's trees and the Wine one's own" "$dir/WINE/again.cmp" "$dir/WINE/across.cmp"
same "the Wine run on the native run's trees and the native one's own" "$dir/NATIVE/again.cmp" "$dir/NATIVE/across.cmp"

same "the exit codes" "$dir/WINE/codes" "$dir/NATIVE/codes"
grep -qx "preview 0" "$dir/NATIVE/codes" && grep -qx "reconcile 0" "$dir/NATIVE/codes" &&
  grep -qx "again 0" "$dir/NATIVE/codes" || fail "exit codes: $(tr '\n' ' ' <"$dir/NATIVE/codes")"
for f in preview.txt reconcile.txt again.txt; do
  unspaced "$dir/WINE/$f" >"$dir/WINE/$f.cmp"
  unspaced "$dir/NATIVE/$f" >"$dir/NATIVE/$f.cmp"
  same "$f" "$dir/WINE/$f.cmp" "$dir/NATIVE/$f.cmp"
done
for f in pre.rpt rec.rpt log one two; do
  same "$f" "$dir/WINE/$f" "$dir/NATIVE/$f"
done

# That they agree says little unless the run did what the script asks.
t=$dir/NATIVE/T
grep -qF "Nothing to do" "$dir/NATIVE/again.txt" || fail "the second reconcile found more to do:
$(cat "$dir/NATIVE/again.txt")"
grep -qF "hidden or system file in dir tree 2: hidden.txt" "$dir/NATIVE/again.txt" ||
  fail "the second reconcile did not find hidden.txt hidden in tree 2"
for f in "newer in one.txt" "A long name, with blanks; and more than eight.characters" \
  "naïve café — Ünïcødé.txt" nanos.txt readonly.txt hidden.txt .profile .config/app.conf \
  "Sub Dir with a long name/deeper/Ωmega.txt"; do
  cmp -s "$one/$f" "$t/two/$f" || fail "not copied to tree 2: $f"
done
for f in "NEWER IN TWO.TXT" "日本語のファイル.txt" "Другой каталог/файл.txt" both/inner.txt; do
  [ -f "$t/one/$f" ] && [ "$(cat "$t/one/$f")" = "$(cat "$two/${f/NEWER IN TWO.TXT/newer in two.txt}")" ] ||
    fail "not copied to tree 1: $f"
done
[ "$(ls "$t/one" | grep -ci 'newer in two')" -eq 1 ] || fail "the update of NEWER IN TWO.TXT made a second name"
for f in copy.BAK Temp old.txt; do [ ! -e "$t/two/$f" ] || fail "copied though left out: $f"; done
[ ! -e "$t/one/future.txt" ] || fail "copied though after the date window: future.txt"
[ "$(cat "$t/two/kept.txt")" = "read-only, older" ] || fail "a read-only file was replaced"
[ "$(cat "$t/two/onesec.txt")" = b ] || fail "a file one second newer was copied"
[ "$(stat -c %A "$t/two/readonly.txt" | cut -c3)" = - ] || fail "readonly.txt is writable in tree 2"
[ "$(getfattr --only-values -n user.DOSATTRIB "$t/two/hidden.txt" 2>/dev/null)" = 0x2 ] ||
  fail "hidden.txt is not hidden in tree 2"
# The native copy keeps the permission bits, as cp -a does; the Wine one cannot.
[ "$(stat -c %a "$t/two/run.sh")" = 755 ] || fail "run.sh lost its mode: $(stat -c %a "$t/two/run.sh")"
[ "$(stat -c %y "$t/two/nanos.txt")" = "$(stat -c %y "$one/nanos.txt")" ] ||
  fail "nanos.txt: stamped $(stat -c %y "$t/two/nanos.txt"), its source $(stat -c %y "$one/nanos.txt")"

# --- the native runner's own cases --------------------------------------------

# expect_native <case> <exit code> <text the output holds> -- <arguments>
expect_native() {
  local name=$1 code=$2 text=$3 got
  shift 4
  run_native "$dir/out.txt" "$@"
  got=$?
  if [ "$got" -ne "$code" ] || ! grep -qF -- "$text" "$dir/out.txt" "$dir/out.txt.err"; then
    fail "$name: exit code $got (not $code), or no \"$text\" in the output:"
    cat "$dir/out.txt" "$dir/out.txt.err"
    return 1
  fi
}
# expect: the same, and the Wine dyadexc given the same arguments (which
# write nothing) must end with the same code and print the same.
expect() {
  local name=$1 code=$2 got
  expect_native "$@" || return 0
  shift 4
  run_wine "$dir/wine.txt" "$@"
  got=$?
  [ "$got" -eq "$code" ] || fail "$name: the Wine dyadexc ends with $got"
  unspaced "$dir/out.txt" >"$dir/out.cmp"
  unspaced "$dir/wine.txt" >"$dir/wine.cmp"
  same "$name: the output" "$dir/wine.cmp" "$dir/out.cmp"
}
rm -rf "$dir/C"
mkdir -p "$dir/C/one" "$dir/C/two"
printf 'a' >"$dir/C/one/a.txt"
script "$dir/C/RUN.DYX" C\\one C\\two 00011110000
script "$dir/C/ASK.DYX" C\\one C\\two 10011111000
expect "done" 0 "Needs copying to dir tree 2: a.txt" -- /preview "$win\\C\\RUN.DYX"
# The script named by its Linux path, relative to the current directory.
(cd "$dir/C" && expect_native "a Linux path" 0 "Copied to dir tree 2: a.txt" -- RUN.DYX) ||
  failures=$((failures + 1))
[ "$(cat "$dir/C/two/a.txt" 2>/dev/null)" = a ] || fail "a Linux path: nothing copied"
printf 'b' >"$dir/C/one/b.txt"
printf 'B' >"$dir/C/one/B.TXT"
expect "a name that differs only in case" 1 "Error: another name differs only in case" -- /yes "$win\\C\\RUN.DYX"
rm "$dir/C/one/B.TXT"
expect "a question with nobody to answer" 2 "Not answered:" -- "$win\\C\\ASK.DYX"
[ ! -e "$dir/C/two/b.txt" ] || fail "a question with nobody to answer: it wrote into tree 2"
expect "no such script" 3 "Message 209" -- "$win\\C\\NONE.DYX"
# Drive letters that the Wine prefix does not map: the script's own, and
# a base directory's (a drive not there, as under Wine).
expect "a script on an unknown drive" 3 "q:\\c\\run.dyx" -- "Q:\\C\\RUN.DYX"
script "$dir/C/Q.DYX" C\\one C\\two 00011110000
sed -i "s/^RecDir2=.*/RecDir2=Q:\\\\nowhere\r/" "$dir/C/Q.DYX"
expect "a base directory on an unknown drive" 3 "Message 129: Cannot find drive Q:" -- /yes "$win\\C\\Q.DYX"
{
  cat "$dir/C/Q.DYX"
  printf '%s\r\n' '[Task 2]' 'TaskName=Runs' "RecDir1=$win\\C\\one" "RecDir2=$win\\C\\two" \
    'OptionsFlags=00011110000'
} >"$dir/C/Q2.DYX"
expect "an unknown drive beside a task that runs" 1 \
  'Task "Both ways" was not run: Cannot find drive Q:' -- /preview "$win\\C\\Q2.DYX"
[ ! -e "$dir/C/two/b.txt" ] || fail "an unknown drive letter: it copied"
expect "an unknown switch" 4 "unknown switch /fast" -- /fast "$win\\C\\RUN.DYX"

# --- a git repository, .git included ------------------------------------------

g=$dir/G
git_in() { git -C "$1" -c user.name=Dyadex -c user.email=dyadex@example.invalid "${@:2}"; }
mkdir -p "$g/repo/src"
git_in "$g/repo" init -q
printf '#!/bin/sh\necho built\n' >"$g/repo/build.sh"
chmod 755 "$g/repo/build.sh"
printf 'int main() { return 0; }\n' >"$g/repo/src/main.c"
printf 'build/\n' >"$g/repo/.gitignore"
git_in "$g/repo" add -A && git_in "$g/repo" commit -qm first
git_in "$g/repo" gc -q
printf 'Naïve notes\n' >"$g/repo/notes été.txt"
git_in "$g/repo" add -A && git_in "$g/repo" commit -qm second
printf '%s\r\n' '[Dyadex]' 'Version=2.00.16' 'LogFileOn=0' '[Task 1]' 'TaskName=Repository' \
  "RecDir1=$win\\G\\repo" "RecDir2=$win\\G\\copy" 'OptionsFlags=00101110000' >"$g/G.DYX"
mkdir "$g/copy"
# checked CASE: the copy is a sound repository that shows no change.
checked() {
  local what=$1
  git -C "$g/copy" fsck --full --no-progress >"$dir/fsck.txt" 2>&1 ||
    { fail "$what: git fsck found faults"; cat "$dir/fsck.txt"; }
  local status
  status=$(GIT_OPTIONAL_LOCKS=0 git -C "$g/copy" status --porcelain 2>&1)
  [ -z "$status" ] || fail "$what: git status in the copy shows: $status"
  [ "$(git -C "$g/copy" rev-parse HEAD)" = "$(git -C "$g/repo" rev-parse HEAD)" ] ||
    fail "$what: the copy's HEAD is not the repository's"
}
expect_native "a git repository" 0 "Summary" -- "$win\\G\\G.DYX"
checked "a fresh copy of a repository"
# Another commit, and the copy brought up to date; two seconds later,
# since dates have two-second steps.
sleep 2
printf 'int helper(void);\n' >"$g/repo/src/helper.h"
printf 'echo again\n' >>"$g/repo/build.sh"
git_in "$g/repo" add -A && git_in "$g/repo" commit -qm third
expect_native "a git repository updated" 0 "Summary" -- "$win\\G\\G.DYX"
checked "an updated copy of a repository"

[ "$failures" -eq 0 ] && echo "native dyadexc: all cases passed"
exit $((failures > 0))
