#!/usr/bin/env bash
# Instructions per input byte of each build of a cross-built program, counted
# under qemu-user, one instruction to a translated block: the one figure of
# an emulated build that says something about the code (qemu's speed says
# nothing about a real processor's). The whole process, less that of an
# empty file, over 256 KiB of random bytes and of Shift-JIS text, to
# /dev/null.
#
#   bash bench/emulated-instructions.sh [PRESET]   (default: arm64)
#
# Uses the preset's build (cmake --workflow --preset arm64, or .ci/cross).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-arm64}
build=build/$preset
emulator=$(sed -n 's/^HEXORIUM_QEMU:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -x "$emulator" ] || { echo "no emulator in $build/CMakeCache.txt: build the $preset preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty.bin"
head -c 262144 /dev/urandom >"$work/random.bin"
python3 -c '
import sys
line = "日本語のテキストです。ｶﾀｶﾅとASCII text, 漢字かな交じり文。\r\n"
sys.stdout.buffer.write((line * 6000).encode("cp932")[:262144])' >"$work/sjis.bin"

# instructions BUILD FILE: the guest instructions that the whole run executes.
instructions() {
  HEXORIUM_ISA=$1 "$emulator" -singlestep -d nochain,exec -D "$work/trace" \
    "$build/hexorium" "$2" </dev/null >/dev/null 2>&1
  grep -c '^Trace' "$work/trace"
}

printf '%-10s %18s %18s\n' build "random instr/byte" "Shift-JIS instr/byte"
while read -r isa; do
  base=$(instructions "$isa" "$work/empty.bin")
  random=$(instructions "$isa" "$work/random.bin")
  sjis=$(instructions "$isa" "$work/sjis.bin")
  printf '%-10s %18.2f %18.2f\n' "$isa" "$(echo "($random - $base) / 262144" | bc -l)" \
    "$(echo "($sjis - $base) / 262144" | bc -l)"
done < <("$emulator" "$build/bench/renderer_build" --list)
