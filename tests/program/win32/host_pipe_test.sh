#!/usr/bin/env bash
# The Windows build writing into a pipe of the host, as a shell under Wine
# gives it (`hexorium.exe big.bin | head -c 100`). A reader that goes away
# is the ordinary end of a pipe: the run ends quietly with exit code 7,
# standard error holding only what came before (here the banner), whether
# the reader took 0 or 100 bytes. Standard error into the same pipe
# (`2>&1 |`) gets the banner before the dump.
#   host_pipe_test.sh WINE HEXORIUM_EXE
set -euo pipefail

wine=$1
exe=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 1048576 /dev/zero > "$work/big.bin"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

banner_prefix='Hexorium.exe Ver.0.10 for MS-DOS / '

for taken in 0 100; do
  status=$(cd "$work" && "$wine" "$exe" big.bin 2>err.txt | { head -c "$taken" > head.bin; };
           echo "${PIPESTATUS[0]}")
  [ "$status" = 7 ] || fail "reader gone after $taken bytes: exit code $status, not 7"
  [ "$(stat -c %s "$work/head.bin")" = "$taken" ] || fail "reader took no $taken bytes"
  # The banner, one line with CR LF, and nothing after it (a message would
  # follow without a line end of its own).
  if ! head -n 1 "$work/err.txt" | grep -q "^${banner_prefix}.*"$'\r'"\$" ||
    [ -n "$(sed -n '2,$p' "$work/err.txt")" ]; then
    fail "after $taken bytes: standard error is not the banner alone: $(cat -v "$work/err.txt")"
  fi
done

# 2>&1 into a host pipe: the banner comes first, the dump after it.
# The reader goes after 35 bytes: the exit code 7 is no failure here.
first=$(cd "$work" && { "$wine" "$exe" big.bin 2>&1 || true; } | head -c 35)
[ "$first" = "$banner_prefix" ] || fail "2>&1 |: the output begins with '$(cat -v <<<"$first")'"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "host pipes: all passed"
