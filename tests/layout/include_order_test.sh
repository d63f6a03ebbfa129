#!/usr/bin/env bash
# Dependencies of app/ point downwards: a file includes headers of its own
# folder, of the resources, and of folders below its own in the order core,
# services, scan, tasksection, then reconcile, log, script and settings (one
# layer, whose folders do not include one another), taskedit, then shell and
# console. Lists every include that climbs or crosses that layer.
# Usage: include_order_test.sh <source-dir>
set -u
app=${1:?source directory}/app

layer() {
  case $1 in
    resources) echo 0 ;;
    core) echo 0 ;;
    services) echo 1 ;;
    scan) echo 2 ;;
    tasksection) echo 3 ;;
    reconcile | log | script | settings) echo 4 ;;
    taskedit) echo 5 ;;
    shell | console) echo 6 ;;
    *) echo "" ;;
  esac
}

# The folders of one layer that reach each other only through those below.
apart() {
  case $1 in
    reconcile | log | script | settings) return 0 ;;
    *) return 1 ;;
  esac
}

checked=0
upward=0
while IFS= read -r file; do
  folder=${file#"$app"/}
  folder=${folder%%/*}
  own=$(layer "$folder")
  [ -n "$own" ] || continue
  checked=$((checked + 1))
  while IFS= read -r target; do
    [ "$target" = "$folder" ] && continue
    theirs=$(layer "$target")
    if [ -z "$theirs" ]; then
      echo "${file#"$app"/}: includes $target/, a folder of no layer"
      upward=$((upward + 1))
    elif [ "$theirs" -gt "$own" ]; then
      echo "${file#"$app"/}: includes $target/ above $folder/"
      upward=$((upward + 1))
    elif [ "$theirs" -eq "$own" ] && apart "$folder"; then
      echo "${file#"$app"/}: includes $target/ beside $folder/"
      upward=$((upward + 1))
    fi
  done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)/.*|\1|p' "$file")
done < <(find "$app" -name '*.cpp' -o -name '*.h' | sort)

if [ "$checked" -eq 0 ]; then
  echo "no source files under $app"
  exit 1
fi
echo "$checked files checked, $upward upward or crossing includes"
[ "$upward" -eq 0 ]
