#!/usr/bin/env bash
# Runs dyadexc, Dyadex's console runner, under Wine; no display needed.
#   scripts/dyadexc.sh [/preview] [/yes | /no] [/report:FILE] script.dyx
# The script and the /report: file are Linux paths; the exit code is
# dyadexc's (scripts/dyadexc.sh /? lists them), so a cron line is one command:
#   30 2 * * * /path/to/dyadex/scripts/dyadexc.sh /yes ~/backup.dyx >>~/backup.txt 2>&1
# DYADEX_BUILD names the build tree to take dyadexc.exe from, and
# DYADEX_WINEPREFIX another Wine prefix than the user's own.
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/wineprefix.sh"

# A word is one of dyadexc's switches, or a Linux path: an absolute path
# starts with "/" too, so a word is a switch only when it is not a path
# (it names nothing and has no further "/").
args=()
for word in "$@"; do
  lower=${word,,}
  case "$lower" in
    /report:*|-report:*)
      args+=("${word:0:8}$(windows_path "${word:8}")") ;;
    /\?|-\?|/help|-help|/preview|-preview|/yes|-yes|/no|-no)
      args+=("$word") ;;
    /*)
      if [ -e "$word" ] || [[ "${word:1}" == */* ]]; then
        args+=("$(windows_path "$word")")
      else
        args+=("$word")
      fi ;;
    -*) args+=("$word") ;;
    *) args+=("$(windows_path "$word")") ;;
  esac
done

exe=$(find_program dyadexc "$top") || exit 4
use_wine_prefix
# A run that Wine ends before it finishes (its server going away as the run
# starts) leaves the shell exit code 0; dyadexc writes its own exit code to
# this file only when it reaches its end.
status=$(mktemp "${TMPDIR:-/tmp}/dyadexc.XXXXXX") || exit 4
trap 'rm -f "$status"' EXIT
: > "$status"
export DYADEXC_STATUS_FILE
DYADEXC_STATUS_FILE=$(windows_path "$status")
run_wine "$exe" "${args[@]}"
code=$?
ended=$(tr -d '\r\n' < "$status")
if [ -z "$ended" ]; then
  echo "dyadexc: the run was ended before it finished (exit code $code from Wine); what it did is not known" >&2
  exit 2
fi
exit "$ended"
