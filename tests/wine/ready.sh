#!/usr/bin/env bash
# Makes wine ready in $WINEPREFIX and waits until it answers, so that a
# first command run under it does not meet a prefix that is still being set
# up (cmd.exe then finds no program on its PATH). Boots the prefix, waits
# for its wine server to end with the boot, then runs "cmd /c echo" until
# it answers, for two minutes at most; exits 1 when wine never answers.
#   WINEPREFIX=DIR tests/wine/ready.sh
set -uo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the prefix to make ready}"
export WINEDEBUG=${WINEDEBUG:--all}
timeout 120 wineboot --init >/dev/null 2>&1
timeout 120 wineserver -w
for _ in $(seq 1 60); do
  if [ "$(timeout 30 wine cmd /c echo ready 2>/dev/null | tr -d '\r')" = ready ]; then
    exit 0
  fi
  sleep 2
done
echo "wine does not answer in $WINEPREFIX" >&2
exit 1
