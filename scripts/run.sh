#!/usr/bin/env bash
# Start Spoorvex in a fresh working directory on the virtual layout.
set -euo pipefail
build=$(cd "$1" && pwd)
rundir=$2
mkdir -p "$rundir"
cd "$rundir"
if [ -x "$build/main/spoorvex" ]; then
  exec "$build/main/spoorvex" "${@:3}"
fi
echo "The main program is not built yet; the programs that exist are:"
find "$build" -maxdepth 3 -type f -perm -u+x -name 'spx*' -printf '  %P\n'
