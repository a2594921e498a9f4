#!/usr/bin/env bash
# Whole-process comparison of hexorium with other dump programs: the
# measuring step (bench/measure.sh, which saves hyperfine's JSON and the
# other raw figures under bench/results) and then the report step
# (bench/report.py), which checks the targets of bench/targets.json, draws
# the chart and writes this processor model's section of
# docs/PERFORMANCE.md (the other models' stay).
#
#   bash bench/compare.sh [--quick] [--binary PATH] [--results DIR]
#
# --quick uses 8 MiB and fewer runs, for a look without waiting; --binary
# measures a hexorium built elsewhere; --results names the directory of the
# saved results. The report alone, from results saved before:
#
#   python3 bench/report.py [--results DIR]
#
# Exits with 1 when a target is not met, after writing the report.
set -euo pipefail
cd "$(dirname "$0")/.."

results=bench/results
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --results) results=$2; shift ;;
    --binary) shift ;;
  esac
  shift
done

bash bench/measure.sh "${args[@]}"
exec python3 bench/report.py --results "$results"
