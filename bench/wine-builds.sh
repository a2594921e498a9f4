#!/usr/bin/env bash
# The Windows program's builds under Wine: hexorium.exe dumps the same file
# to NUL with HEXORIUM_ISA set to each build named, the runs alternating
# between the builds so that the load of a shared machine falls on each
# alike; prints every run's seconds and each build's median.
#
#   bash bench/wine-builds.sh [--mib N] [--runs N] BUILD...
#
# Uses the Windows build of .ci/windows (build/windows) and its Wine prefix;
# the random bytes are made once under build/windows/bench.
set -euo pipefail
cd "$(dirname "$0")/.."

mib=1024
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --mib) mib=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
builds=("$@")
if [ ${#builds[@]} -eq 0 ] || [[ ${builds[0]} == -* ]]; then
  echo "usage: bash bench/wine-builds.sh [--mib N] [--runs N] BUILD..." >&2
  exit 2
fi

build=build/windows
exe=$build/hexorium.exe
[ -f "$exe" ] || { echo "no $exe: run bash .ci/windows first" >&2; exit 1; }
export WINEPREFIX="$PWD/$build/wine-prefix" WINEDEBUG=-all
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

data=$build/bench/random-${mib}m.bin
if [ ! -f "$data" ]; then
  mkdir -p "$build/bench"
  head -c "$((mib << 20))" /dev/urandom >"$data.part"
  mv "$data.part" "$data"
fi

# One wineserver for every run, and a first run that it is warm for.
wineserver -p
trap 'wineserver -k || true' EXIT
"$wine" cmd /c "$(winepath -w "$exe") /E10 $(winepath -w "$data") > NUL" </dev/null >/dev/null 2>&1

# seconds COMMAND...: the wall-clock time of one run.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" </dev/null >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

declare -A times
for ((run = 1; run <= runs; run++)); do
  for isa in "${builds[@]}"; do
    t=$(HEXORIUM_ISA=$isa seconds "$wine" cmd /c "$(winepath -w "$exe") $(winepath -w "$data") > NUL")
    times[$isa]+="$t "
    printf '%s run %d: %.3f s\n' "$isa" "$run" "$t"
  done
done
for isa in "${builds[@]}"; do
  # shellcheck disable=SC2086
  median=$(printf '%s\n' ${times[$isa]} | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
  printf '%s: median %.3f s of %d runs (%s)\n' "$isa" "$median" "$runs" "${times[$isa]% }"
done
