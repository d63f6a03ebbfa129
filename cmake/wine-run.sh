#!/bin/sh
# Runs a Windows program under Wine. The caller (CTest, the test script)
# sets WINEPREFIX to the build tree's private prefix.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
