#!/usr/bin/env bash
# Start Spoorvex in a fresh working directory on the virtual layout: the run directory is
# emptied first, so every run starts from the built-in defaults (the example locomotive and
# turnouts); only the ini file stays, and with it the S88 calibration of an earlier run. The
# programs are in the build's bin/, where the runner finds them; the arguments after the
# first two are the main program's start parameters.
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
# only a directory this script made (or an empty one) is emptied, never one of the user's
if [ -d "$rundir" ] && [ -n "$(ls -A -- "$rundir")" ] &&
   [ ! -e "$rundir/.spoorvex-run" ] && [ ! -e "$rundir/.spoorvex-pc" ]; then
  echo "run.sh: '$rundir' is not a run directory of Spoorvex: not emptied" >&2
  exit 2
fi
# every program of a run holds the machine file of its directory locked while it runs
if [ -e "$rundir/.spoorvex-pc" ] && ! flock -n -x "$rundir/.spoorvex-pc" true 2>/dev/null; then
  echo "run.sh: a program of an earlier run still runs in '$rundir': end it first" >&2
  exit 2
fi
mkdir -p "$rundir"
find "$rundir" -mindepth 1 -maxdepth 1 ! -name Spoorvex.ini -exec rm -rf -- {} +
cd "$rundir"
: > .spoorvex-run
exec "$build/bin/spoorvex" "${@:3}"
