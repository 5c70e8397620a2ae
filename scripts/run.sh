#!/usr/bin/env bash
# Start Spoorvex in a fresh working directory on the virtual layout: the run directory is
# emptied first, so every run starts from the built-in defaults (the example locomotive and
# turnouts). The programs are in the build's bin/, where the runner finds them.
set -euo pipefail
build=$(cd "$1" && pwd)
rundir=$2
case "$(basename -- "$rundir")" in
  ""|"."|".."|"/") echo "run.sh: refusing to empty '$rundir'" >&2; exit 2 ;;
esac
if [ ! -x "$build/bin/spoorvex" ]; then
  echo "The main program is not built ($build/bin/spoorvex is missing)." >&2
  exit 1
fi
rm -rf -- "$rundir"
mkdir -p "$rundir"
cd "$rundir"
exec "$build/bin/spoorvex" "${@:3}"
