#!/bin/sh
# Runs a command in the Wine prefix the caller set (the tests', the user's),
# else in the one given first (the build tree's own), never in the
# account's default prefix. Usage: inprefix.sh PREFIX COMMAND...
prefix=$1
shift
export WINEPREFIX="${WINEPREFIX:-$prefix}"
exec "$@"
