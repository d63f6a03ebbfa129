#!/usr/bin/env bash
# The launcher as cron runs it: a plain shell without a display, Linux
# paths for the script and the report file, and dyadexc's exit code passed
# through. Usage: launcher_test.sh <build-dir> (its bin and Wine prefix).
set -uo pipefail

build=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=/tmp/DXL$$
failures=0
trap 'umount "$dir/T/one/again" 2>/dev/null; rm -rf "$dir"' EXIT

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Runs the launcher as cron would; the output goes to $dir/out.txt.
launch() {
  env -u DISPLAY -u WAYLAND_DISPLAY DYADEX_BUILD="$build" \
    DYADEX_WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" \
    bash "$top/scripts/dyadexc.sh" "$@" </dev/null >"$dir/out.txt" 2>&1
}

# expect <case> <exit code> <text the output holds> -- <launcher arguments>
expect() {
  local name=$1 code=$2 text=$3 before=$failures
  shift 4
  launch "$@"
  local got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit code $got, not $code"
  grep -qF -- "$text" "$dir/out.txt" || fail "$name: no \"$text\" in the output"
  [ "$failures" -eq "$before" ] && return 0
  cat "$dir/out.txt"
  return 1
}

mkdir -p "$dir/ONE/SUB" "$dir/TWO"
printf 'new' > "$dir/ONE/SUB/A.TXT"
win=$(printf 'z:%s' "${dir//\//\\}" | tr 'A-Z' 'a-z')
script() {  # <file> <options flags>
  printf '[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\n[Task 1]\r\nTaskName=Cron\r\nRecDir1=%s\\one\r\nRecDir2=%s\\two\r\nOptionsFlags=%s\r\n' \
    "$win" "$win" "$2" > "$1"
}
script "$dir/RUN.DYX" 00011110000
script "$dir/ASK.DYX" 10011111000

expect "preview" 0 "Needs copying to dir tree 2: SUB\\A.TXT" -- /preview "$dir/RUN.DYX"
[ ! -e "$dir/TWO/SUB" ] || fail "preview: it wrote into tree 2"
expect "questions, no terminal" 2 "Not answered:" -- "$dir/ASK.DYX"
[ ! -e "$dir/TWO/SUB" ] || fail "questions, no terminal: it wrote into tree 2"
# A relative script path and report file, from the caller's directory.
(cd "$dir" && expect "reconcile" 0 "Copied to dir tree 2: SUB\\A.TXT" -- \
  /report:plan.txt RUN.DYX) || failures=$((failures + 1))
[ "$(cat "$dir/TWO/SUB/A.TXT" 2>/dev/null)" = "new" ] || fail "reconcile: nothing copied"
grep -qP '^Cron\tSUB\\A.TXT\t1->2\tCopied to dir tree 2\t3$' "$dir/plan.txt" ||
  fail "reconcile: the report file lacks the copy's line"
expect "no such script" 3 "Message 209" -- "$dir/NONE.DYX"
expect "unknown switch" 4 "unknown switch /fast" -- /fast "$dir/RUN.DYX"

# What a tree holds: every entry with its kind, link target and content.
snap() {
  (cd "$1" && find . -printf '%p %y %l %s\n' | sort &&
    find . -type f -exec md5sum {} + | sort)
}
# A script of tasks, one "name|dir1|dir2|flags" word each (an empty dir
# leaves its key out); Linux directories.
tasks() {
  local file=$1 k=0
  shift
  printf '[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\n' > "$file"
  for task in "$@"; do
    IFS='|' read -r name one two flags <<<"$task"
    k=$((k + 1))
    printf '[Task %d]\r\nTaskName=%s\r\n' "$k" "$name" >> "$file"
    [ -n "$one" ] && printf 'RecDir1=z:%s\r\n' "${one//\//\\}" >> "$file"
    [ -n "$two" ] && printf 'RecDir2=z:%s\r\n' "${two//\//\\}" >> "$file"
    printf 'OptionsFlags=%s\r\n' "${flags:-00011110000}" >> "$file"
  done
}
fresh() { rm -rf "$dir/T"; mkdir -p "$dir/T"; }
# unchanged <case> <snapshot file> <dir>
unchanged() {
  snap "$3" | cmp -s - "$2" || fail "$1: $3 changed"
}

# A report file that names the script is refused before anything is read.
fresh
tasks "$dir/T/S.DYX" "Both|$dir/T/one|$dir/T/two"
cp "$dir/T/S.DYX" "$dir/T/S.BAK"
mkdir -p "$dir/T/one" "$dir/T/two"
printf 'x' > "$dir/T/one/x.txt"
expect "report is the script" 4 "is the script" -- /preview "/report:$dir/T/S.DYX" "$dir/T/S.DYX"
cmp -s "$dir/T/S.DYX" "$dir/T/S.BAK" || fail "report is the script: the script changed"
# An earlier report stays until a run has a new one to give it.
printf 'earlier' > "$dir/T/plan.txt"
expect "report beside its destination" 3 "Message 209" -- "/report:$dir/T/plan.txt" "$dir/T/NONE.DYX"
[ "$(cat "$dir/T/plan.txt")" = "earlier" ] || fail "report beside its destination: the earlier report went"
[ "$(ls "$dir/T" | wc -l)" -eq 5 ] || fail "report beside its destination: a temporary file was left: $(ls "$dir/T")"

# Links in either tree are listed, never followed; nothing outside changes.
fresh
mkdir -p "$dir/T/one/ext" "$dir/T/two" "$dir/T/outside"
printf 'newer' > "$dir/T/one/ext/o.txt"
printf 'older' > "$dir/T/outside/o.txt"
touch -d '1996-01-01' "$dir/T/outside/o.txt"
printf 'only' > "$dir/T/outside/only.txt"
ln -s ../outside "$dir/T/two/ext"
ln -s . "$dir/T/one/loop"
printf 'a' > "$dir/T/one/a.txt"
tasks "$dir/T/S.DYX" "Links|$dir/T/one|$dir/T/two"
snap "$dir/T/outside" > "$dir/T/outside.snap"
expect "links" 0 "Excluded: link (dir tree 2): ext\\" -- /yes "$dir/T/S.DYX"
grep -qF "Excluded: link (dir tree 1): loop\\" "$dir/out.txt" || fail "links: the loop is not listed as a link"
grep -qF "1 copied or updated, 3 excluded" "$dir/out.txt" || fail "links: not counted as excluded"
unchanged "links" "$dir/T/outside.snap" "$dir/T/outside"
[ -L "$dir/T/two/ext" ] && [ ! -e "$dir/T/two/loop" ] || fail "links: a link was replaced or copied"
[ ! -e "$dir/T/one/ext/only.txt" ] || fail "links: a file was pulled in through the link"
[ "$(cat "$dir/T/two/a.txt" 2>/dev/null)" = "a" ] || fail "links: the plain file was not copied"

# A directory met again below itself that the disk does not show as a link
# (a bind mount) is not read a second time; where mounting is not allowed
# the case is left out.
fresh
mkdir -p "$dir/T/one/again" "$dir/T/two"
printf 'a' > "$dir/T/one/a.txt"
if mount --bind "$dir/T/one" "$dir/T/one/again" 2>/dev/null; then
  tasks "$dir/T/S.DYX" "Again|$dir/T/one|$dir/T/two"
  expect "directory met again" 0 "Excluded: link (dir tree 1): again\\" -- /yes "$dir/T/S.DYX"
  [ "$(ls "$dir/T/two" | tr '\n' ' ')" = "a.txt " ] ||
    fail "directory met again: tree 2 holds $(ls "$dir/T/two")"
  umount "$dir/T/one/again"
else
  echo "directory met again: left out, bind mounts are not allowed here"
fi

# Base directories that overlap, and a task without RecDir1: refused when
# loaded; the other task still runs, and nothing is copied into the first.
fresh
mkdir -p "$dir/T/one/sub" "$dir/T/two" "$dir/T/bin"
printf 'a' > "$dir/T/one/a.txt"
tasks "$dir/T/S.DYX" "Nested|$dir/T/one|$dir/T/one/SUB" "NoDir1||$dir/T/two" \
  "Fine|$dir/T/one/sub|$dir/T/bin"
snap "$dir/T/one" > "$dir/T/one.snap"
snap "$dir/T/two" > "$dir/T/two.snap"
snap "$build/bin" > "$dir/T/exe.snap"
expect "refused tasks" 1 'Task "Nested" was not run: The two base directories are the same directory' -- /yes "$dir/T/S.DYX"
grep -qF 'Task "NoDir1" was not run: No directory name entered for directory 1.' "$dir/out.txt" ||
  fail "refused tasks: the task without RecDir1 is not named"
grep -qF "Message 382: No directory name entered for directory 1." "$dir/out.txt" ||
  fail "refused tasks: no message 382"
unchanged "refused tasks" "$dir/T/one.snap" "$dir/T/one"
unchanged "refused tasks" "$dir/T/two.snap" "$dir/T/two"
unchanged "refused tasks" "$dir/T/exe.snap" "$build/bin"

# No task that can run: a refused value, every include mask refused, or no
# task section at all.
fresh
mkdir -p "$dir/T/one" "$dir/T/two"
printf 'a' > "$dir/T/one/a.txt"
snap "$dir/T/two" > "$dir/T/two.snap"
tasks "$dir/T/S.DYX" "NoDir2|$dir/T/one|"
expect "no task: a missing key" 3 "leaves no task to run" -- /yes "$dir/T/S.DYX"
tasks "$dir/T/S.DYX" "Masks|$dir/T/one|$dir/T/two"
printf 'IncludeMask0=bad mask\r\n' >> "$dir/T/S.DYX"
expect "no task: every include mask refused" 3 "Message 220" -- /yes "$dir/T/S.DYX"
tasks "$dir/T/S.DYX" "Masks|$dir/T/one|$dir/T/two" "Fine|$dir/T/one|$dir/T/three"
sed -i 's/^\[Task 2\]/IncludeMask0=bad mask\r\n&/' "$dir/T/S.DYX"
expect "one task's masks refused" 1 'Task "Masks" was not run: An Include mask in the script file is not valid' -- /preview "$dir/T/S.DYX"
printf '[Dyadex]\r\nVersion=2.00.16\r\nLogFileOn=0\r\n' > "$dir/T/S.DYX"
expect "no task: no task section" 3 "leaves no task to run" -- /yes "$dir/T/S.DYX"
unchanged "no task" "$dir/T/two.snap" "$dir/T/two"

# Both base directories missing: nothing is made; one missing under a
# missing parent is not made either.
fresh
tasks "$dir/T/S.DYX" "Gone|$dir/T/a/one|$dir/T/b/two"
expect "both missing" 1 "Error: neither base directory exists" -- /yes "$dir/T/S.DYX"
[ "$(ls "$dir/T")" = "S.DYX" ] || fail "both missing: something was made: $(ls "$dir/T")"
mkdir -p "$dir/T/one"
printf 'a' > "$dir/T/one/a.txt"
tasks "$dir/T/S.DYX" "Unmounted|$dir/T/one|$dir/T/mnt/two"
expect "parent missing" 1 "Cannot create: no parent subdirectory" -- /yes "$dir/T/S.DYX"
[ ! -e "$dir/T/mnt" ] || fail "parent missing: the base directory's parent was made"

# Names that differ only in case, and a file facing a directory: marked,
# counted as failed, and neither tree changes for them.
fresh
mkdir -p "$dir/T/one/Both" "$dir/T/two/same"
printf 'a' > "$dir/T/one/a.txt"
printf 'A' > "$dir/T/one/A.TXT"
printf 'two' > "$dir/T/two/a.txt"
touch -d '1996-01-01' "$dir/T/two/a.txt"
printf 'file' > "$dir/T/one/same"
printf 'in' > "$dir/T/one/Both/in.txt"
mkdir -p "$dir/T/one/BOTH"
printf 'new' > "$dir/T/one/new.txt"
tasks "$dir/T/S.DYX" "Case|$dir/T/one|$dir/T/two"
snap "$dir/T/one" > "$dir/T/one.snap"
expect "case and kind" 1 "Error: another name differs only in case" -- /yes "$dir/T/S.DYX"
grep -qF "Error: a directory of this name in the other tree: same" "$dir/out.txt" ||
  fail "case and kind: the file facing a directory is not marked"
grep -qF "Error: a file of this name in the other tree (dir tree 2): same\\" "$dir/out.txt" ||
  fail "case and kind: the directory facing a file is not marked"
grep -qF "3 file(s) and 6 sub-directory(s) failed" "$dir/out.txt" ||
  fail "case and kind: the clashes are not counted as failed"
grep -q "Message" "$dir/out.txt" && fail "case and kind: a message was shown"
unchanged "case and kind" "$dir/T/one.snap" "$dir/T/one"
[ "$(cat "$dir/T/two/a.txt")" = "two" ] || fail "case and kind: two/a.txt was overwritten"
[ "$(ls "$dir/T/two" | tr '\n' ' ')" = "a.txt new.txt same " ] ||
  fail "case and kind: tree 2 holds $(ls "$dir/T/two")"

[ "$failures" -eq 0 ] && echo "launcher: all cases passed"
exit $((failures > 0))
