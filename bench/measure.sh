#!/usr/bin/env bash
# The measuring step of the benchmark: runs every measurement and saves the
# raw results, hyperfine's JSON export among them, under the results
# directory; bench/report.py turns them into the report. Usually run
# through bench/compare.sh.
#
#   bash bench/measure.sh [--quick] [--binary PATH] [--results DIR]
#
# Makes 64 MiB of random bytes and 64 MiB of Shift-JIS text (and the same
# text in UTF-8 and EUC-JP) and runs, side by side in one hyperfine run per
# data set, hexorium, xxd, hexdump -C, od -A x -t x1z and hexyl, to
# /dev/null and through "| cat", next to the pipe's own limit (cat of a file
# as large as hexorium's output, through the same "| cat"). Then every build
# of the renderer (HEXORIUM_ISA), every combination of /N /H /G /A /J,
# --encoding=utf-8 and euc-jp, --encoding=auto against the name that it
# chooses for each kind of data, standard input from a pipe and from a file,
# the start of a one-line dump against xxd's, the peak resident size, the
# renderer alone (render_bench, where Google Benchmark is installed), and
# the instructions per input byte of each build and option combination
# under callgrind, the one figure that does not move with the load of a
# shared machine (of the builds that callgrind runs as themselves: it lacks
# some instructions, and the program then takes a narrower build).
#
# --quick uses 8 MiB and fewer runs, for a look without waiting; --binary
# measures a hexorium built elsewhere (by default the release preset is
# built in build/bench); --results names the directory (bench/results);
# --before names a hexorium built from the code before a change, which is
# then measured beside this one: its instructions per byte under callgrind
# for every build, mode and data that callgrind runs, and, for the builds
# that callgrind cannot run, its wall-clock time in every mode, in
# alternating rounds with this binary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

size_mib=64
runs=5       # runs of each command that involves the slow peers
own_runs=15  # runs of commands that are hexorium alone
binary=""
before=""
results=$root/bench/results
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) size_mib=8; runs=3; own_runs=5 ;;
    --binary) binary=$(realpath "$2"); shift ;;
    --results) results=$(realpath -m "$2"); shift ;;
    --before) before=$(realpath "$2"); shift ;;
    *)
      echo "usage: bash bench/measure.sh [--quick] [--binary PATH] [--results DIR] [--before PATH]" >&2
      exit 2
      ;;
  esac
  shift
done

# ---- Tools ----------------------------------------------------------------------

# The build of the program, the peers (hexdump is in bsdextrautils), the
# chart, callgrind, /usr/bin/time for the peak resident size, and Python for
# the report.
sh scripts/install-packages cmake ninja-build g++ hyperfine hexyl gnuplot-nox xxd bsdextrautils \
  valgrind time python3

# The program (unless --binary names one), the tool that prints the
# renderer's build the program takes, and render_bench where Google
# Benchmark is installed.
cmake --preset release -B build/bench -DBUILD_TESTING=OFF -DHEXORIUM_BENCH=ON >/dev/null
if [ -z "$binary" ]; then
  cmake --build build/bench --target hexorium >/dev/null
  binary=$root/build/bench/hexorium
fi
cmake --build build/bench --target renderer_build >/dev/null
render_bench=""
if cmake --build build/bench --target render_bench >/dev/null 2>&1; then
  render_bench=$root/build/bench/bench/render_bench
fi

# ---- Data -----------------------------------------------------------------------

# Relative paths throughout: an argument that begins with "/" is an option.
work=bench/data
mkdir -p "$work"
bytes=$((size_mib * 1024 * 1024))
random=$work/random-${size_mib}m.bin
text=$work/sjis-${size_mib}m.txt

# Files are written in blocks of 1 MiB, as a copied file is: the page cache
# of this kernel keeps a file written in small pieces in small pages, and
# then reads it at half the speed, whatever program reads it.
write_file() {  # path; the content comes on standard input
  dd of="$1" bs=1M iflag=fullblock status=none
}

if [ ! -f "$random" ] || [ "$(stat -c %s "$random")" -ne "$bytes" ]; then
  head -c "$bytes" /dev/urandom | write_file "$random"
fi

# Realistic Shift-JIS text: sentences of kanji, hiragana, katakana,
# half-width katakana, full-width and plain ASCII, numbered lines with CR LF,
# chosen pseudo-randomly so that no two blocks line up alike.
if [ ! -f "$text" ] || [ "$(stat -c %s "$text")" -ne "$bytes" ]; then
  awk -v seed=7 'BEGIN {
    srand(seed)
    s[0] = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
    s[1] = "ﾃﾞｰﾀﾍﾞｰｽの設定ファイルを読み込みました。"
    s[2] = "The quick brown fox jumps over the lazy dog."
    s[3] = "東京都千代田区丸の内１丁目　ＴＥＬ：０３－１２３４－５６７８"
    s[4] = "カタカナとひらがなと漢字が混在する日本語の文章です。"
    s[5] = "printf(\"%d\\n\", count); /* ｶｳﾝﾀを表示 */"
    s[6] = "【重要】本日のメンテナンスは２２時から翌朝５時まで行います。"
    s[7] = "ｱｲｳｴｵｶｷｸｹｺ 1234567890 ABCDEFG"
    for (line = 1; line <= 20000; line++) {
      n = 1 + int(rand() * 4); out = sprintf("%05d: ", line)
      for (k = 0; k < n; k++) out = out s[int(rand() * 8)]
      printf "%s\r\n", out
    }
  }' | iconv -f UTF-8 -t CP932 >"$work/block.txt"
  block_bytes=$(stat -c %s "$work/block.txt")
  {
    for _ in $(seq $((bytes / block_bytes))); do cat "$work/block.txt"; done
    head -c $((bytes % block_bytes)) "$work/block.txt"
  } | write_file "$text"
fi

# The same Japanese text in UTF-8 and in EUC-JP (which lacks the full-width
# hyphen-minus of the Shift-JIS text, dropped), for --encoding.
utf8_text=$work/utf8-${size_mib}m.txt
euc_text=$work/eucjp-${size_mib}m.txt
repeat_to_size() {  # block output: the block over and over, $bytes in all
  local block_bytes
  block_bytes=$(stat -c %s "$1")
  {
    for _ in $(seq $((bytes / block_bytes))); do cat "$1"; done
    head -c $((bytes % block_bytes)) "$1"
  } | write_file "$2"
}
if [ ! -f "$utf8_text" ] || [ "$(stat -c %s "$utf8_text")" -ne "$bytes" ] ||
  [ ! -f "$euc_text" ] || [ "$(stat -c %s "$euc_text")" -ne "$bytes" ]; then
  # Whole lines only: a character cut at the end would stop iconv.
  head -c 1000000 "$text" | LC_ALL=C sed '$d' | iconv -f CP932 -t UTF-8 >"$work/block-utf8.txt"
  # -c leaves out what EUC-JP lacks, and says so with exit status 1.
  iconv -c -f UTF-8 -t EUC-JP "$work/block-utf8.txt" >"$work/block-eucjp.txt" || [ $? -eq 1 ]
  repeat_to_size "$work/block-utf8.txt" "$utf8_text"
  repeat_to_size "$work/block-eucjp.txt" "$euc_text"
fi

# Files as large as hexorium's output, for the pipe's own limit.
"$binary" "$random" 2>/dev/null | write_file "$work/output-random.txt"
"$binary" "$text" 2>/dev/null | write_file "$work/output-sjis.txt"

# A fresh directory: the report reads every file in it as this run's. Only
# an earlier run's results (marked by .measured, even a run that broke off)
# are removed, never a directory of other files.
if [ -d "$results" ] && [ -n "$(ls -A "$results")" ]; then
  [ -f "$results/.measured" ] || { echo "$results holds no results of a run; name another" >&2; exit 2; }
  rm -r "$results"
fi
mkdir -p "$results"
: >"$results/.measured"

# hyperfine, its results exported as JSON to $1.json under the results.
measure() {  # name hyperfine-arguments...
  local name=$1
  shift
  hyperfine --style basic --export-json "$results/$name.json" "$@" >&2
}

# Close comparisons run in rounds, the order of the commands reversed in
# every other round, so that a change in the machine's load between the
# first command and the last does not favour one of them; round N goes to
# NAME-N.json. Arguments: name rounds runs hyperfine-options... -- name command ...
alternating() {
  local out=$1 rounds=$2 each=$3
  shift 3
  local options=()
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  local names=() commands=()
  while [ $# -gt 0 ]; do names+=("$1"); commands+=("$2"); shift 2; done
  local round i args
  for round in $(seq "$rounds"); do
    args=()
    for i in "${!names[@]}"; do
      [ $((round % 2)) -eq 0 ] && i=$((${#names[@]} - 1 - i))
      args+=(-n "${names[$i]}" "${commands[$i]}")
    done
    measure "$out-$round" "${options[@]}" --runs "$each" "${args[@]}"
  done
}

# ---- Against the peers --------------------------------------------------------------

measure_peers() {  # data-name input-file
  local name=$1 input=$2
  measure "peers-$name" --warmup 1 --runs "$runs" \
    -n "hexorium" "$binary $input >/dev/null 2>&1" \
    -n "xxd" "xxd $input >/dev/null" \
    -n "hexdump -C" "hexdump -C $input >/dev/null" \
    -n "od -A x -t x1z" "od -A x -t x1z $input >/dev/null" \
    -n "hexyl" "hexyl --color=never $input >/dev/null" \
    -n "hexorium | cat" "$binary $input 2>/dev/null | cat >/dev/null" \
    -n "xxd | cat" "xxd $input | cat >/dev/null" \
    -n "hexdump -C | cat" "hexdump -C $input | cat >/dev/null" \
    -n "od -A x -t x1z | cat" "od -A x -t x1z $input | cat >/dev/null" \
    -n "hexyl | cat" "hexyl --color=never $input | cat >/dev/null" \
    -n "pipe limit" "cat $work/output-$name.txt | cat >/dev/null"
  # hexorium through the pipe against the pipe's limit, the comparison that
  # matters, once more in alternating rounds.
  alternating "pipe-$name" 4 "$runs" --warmup 1 -- \
    "hexorium | cat" "$binary $input 2>/dev/null | cat >/dev/null" \
    "pipe limit" "cat $work/output-$name.txt | cat >/dev/null"
}

measure_peers random "$random"
measure_peers sjis "$text"

# ---- The builds of the renderer, to /dev/null --------------------------------------

# Appends to the array `commands` the hyperfine arguments of a command on
# the random bytes and on the Shift-JIS text, named "NAME random" and
# "NAME sjis". Arguments: name command-before-the-file
on_both_data() {
  commands+=(-n "$1 random" "$2 $random >/dev/null 2>&1" -n "$1 sjis" "$2 $text >/dev/null 2>&1")
}

# The same for EUC-JP and UTF-8: "NAME ENCODING random" and "NAME ENCODING
# text", the text the Japanese text in that encoding. Arguments: name
# command-before-the-file options-after-the-encoding...
on_encodings() {
  local name=$1 command=$2 e japanese
  shift 2
  for e in utf-8 euc-jp; do
    japanese=$utf8_text
    [ "$e" = euc-jp ] && japanese=$euc_text
    commands+=(-n "$name $e random" "$command --encoding=$e $* $random >/dev/null 2>&1")
    commands+=(-n "$name $e text" "$command --encoding=$e $* $japanese >/dev/null 2>&1")
  done
}

# The builds of this binary from the widest to the narrowest, as the
# program's own table lists them; the first two there (the plain reference
# renderer and the kernel for any processor) need no instructions of their
# own.
mapfile -t table_builds < <("$root/build/bench/bench/renderer_build" --list)
build_names=()
for ((i = ${#table_builds[@]} - 1; i >= 0; i--)); do build_names+=("${table_builds[$i]}"); done
plain_builds=("${table_builds[@]:0:2}")
# Each build in every encoding and in colour in the same run, so that an
# encoding's and the colour's figures stand beside the default mode's under
# the same load; in three alternating rounds of a third of the runs, as the
# shares of the default mode are close comparisons between commands that
# stand far apart in the list.
commands=()
for build in "${build_names[@]}"; do
  on_both_data "$build" "HEXORIUM_ISA=$build $binary"
  on_both_data "$build colour" "HEXORIUM_ISA=$build $binary --color=always"
  on_encodings "$build" "HEXORIUM_ISA=$build $binary"
done
# on_both_data and on_encodings give hyperfine's "-n NAME COMMAND" triples.
build_pairs=()
for ((i = 0; i < ${#commands[@]}; i += 3)); do
  build_pairs+=("${commands[$((i + 1))]}" "${commands[$((i + 2))]}")
done
alternating builds 3 $(((own_runs + 2) / 3)) --warmup 1 -- "${build_pairs[@]}"

# ---- Every combination of the options, to /dev/null ------------------------------

combinations=()
for j in "" /J; do
  for a in "" /A; do
    [ -n "$j" ] && [ -n "$a" ] && continue  # refused by the program
    for n in "" /N; do
      for g in "" /G; do
        for h in "" /H; do
          set -- $j $n $g $a $h
          [ $# -gt 0 ] && combinations+=("$*")
        done
      done
    done
  done
done
commands=()
for o in "${combinations[@]}"; do on_both_data "$o" "$binary $o"; done
measure options --warmup 1 --runs "$own_runs" "${commands[@]}"

# ---- EUC-JP and UTF-8, to /dev/null ---------------------------------------------

encoding_args=()
for e in utf-8 euc-jp; do
  japanese=$utf8_text
  [ "$e" = euc-jp ] && japanese=$euc_text
  for o in "" /G /A /H; do
    encoding_args+=(-n "$e$o random" "$binary --encoding=$e $o $random >/dev/null 2>&1")
    encoding_args+=(-n "$e$o text" "$binary --encoding=$e $o $japanese >/dev/null 2>&1")
  done
done
measure encodings --warmup 1 --runs "$own_runs" "${encoding_args[@]}"

# ---- --encoding=auto against the name that it chooses, to /dev/null --------------

# Each kind of data with the encoding that the rule of auto chooses for it:
# what the decision costs is the difference between the two. In alternating
# rounds, as the difference is small.
auto_cases=("random shift_jis" "sjis shift_jis" "utf8 utf-8" "eucjp euc-jp")
auto_file() {  # data [size-suffix]: the file of that kind of data
  case $1 in
    random) echo "$work/random-${2:-${size_mib}m}.bin" ;;
    sjis) echo "$work/sjis-${2:-${size_mib}m}.txt" ;;
    utf8) echo "$work/utf8-${2:-${size_mib}m}.txt" ;;
    eucjp) echo "$work/eucjp-${2:-${size_mib}m}.txt" ;;
  esac
}
for c in "${auto_cases[@]}"; do
  read -r data name <<<"$c"
  file=$(auto_file "$data")
  alternating "auto-$data" 4 "$own_runs" --warmup 1 -- \
    "auto" "$binary --encoding=auto $file >/dev/null 2>&1" \
    "named" "$binary --encoding=$name $file >/dev/null 2>&1"
done

# ---- Instructions per byte of every build and option combination ------------------

# callgrind counts instructions, which do not vary with the machine's load,
# so the runs share the processors. Each writes one JSON object to its own
# file; callgrind.json gathers them.
callgrind_bytes=$((4 * 1024 * 1024))
for data in random sjis utf8 eucjp; do
  head -c "$callgrind_bytes" "$(auto_file "$data")" | write_file "$(auto_file "$data" 4m)"
done
count_instructions() {  # program directory build options data (random, sjis, utf8, eucjp)
  local program=$1 counts=$2 build=$3 given=$4 data=$5 file instructions
  file=$(auto_file "$data" 4m)
  set --
  # shellcheck disable=SC2086
  [ "$given" = none ] || set -- $given
  instructions=$(HEXORIUM_ISA=$build valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    "$program" "$@" "$file" 2>&1 >/dev/null | awk '/Collected/ { print $NF }')
  printf '{"build": "%s", "options": "%s", "data": "%s", "instructions": %s, "bytes": %s}\n' \
    "$build" "$given" "$data" "$instructions" "$callgrind_bytes" \
    >"$counts/$build-${given//[ \/=]/}-$data.json"
}
# The builds that callgrind runs as themselves: it lacks some instructions
# (AVX-512), and the program then takes a narrower build.
callgrind_builds=()
for build in "${build_names[@]}"; do
  taken=$(HEXORIUM_ISA=$build valgrind -q "$root/build/bench/bench/renderer_build")
  [ "$taken" = "$build" ] && callgrind_builds+=("$build")
done
# Every build, mode and data that callgrind counts, as "build|options|data".
cases=()
for build in "${callgrind_builds[@]}"; do
  plain=0
  [[ " ${plain_builds[*]} " == *" $build "* ]] && plain=1
  for data in random sjis; do
    for o in none --color=always "${combinations[@]}"; do
      # The plain builds without options only (and in colour): the table of
      # builds shows them.
      [ $plain -eq 1 ] && [ "$o" != none ] && [ "$o" != --color=always ] && continue
      cases+=("$build|$o|$data")
    done
  done
  for e in utf-8 euc-jp; do
    japanese=utf8
    [ "$e" = euc-jp ] && japanese=eucjp
    for o in "" /G /A /H; do
      for data in random "$japanese"; do cases+=("$build|--encoding=$e${o:+ $o}|$data"); done
    done
  done
done
# --encoding=auto and the name that it chooses, with the widest build that
# callgrind runs.
for c in "${auto_cases[@]}"; do
  read -r data name <<<"$c"
  for o in --encoding=auto "--encoding=$name"; do cases+=("${callgrind_builds[0]}|$o|$data"); done
done
count_all() {  # program output-file
  local counts=$results/callgrind c build o data
  mkdir -p "$counts"
  for c in "${cases[@]}"; do
    IFS='|' read -r build o data <<<"$c"
    # The code before knows no colour.
    [ "$1" = "$before" ] && [[ "$o" == --color* ]] && continue
    count_instructions "$1" "$counts" "$build" "$o" "$data" &
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
  done
  wait
  {
    echo "["
    cat "$counts"/*.json | paste -sd, -
    echo "]"
  } >"$2"
  rm -r "$counts"
}
count_all "$binary" "$results/callgrind.json"
[ -z "$before" ] || count_all "$before" "$results/callgrind-before.json"

# ---- The builds that callgrind cannot run, against the code before ---------------

# By wall clock instead, in every mode: both binaries in alternating rounds
# of three runs each, five rounds, so that 15 runs of each command are
# pooled. NAME-N.json under before/.
if [ -n "$before" ]; then
  mkdir -p "$results/before"
  for build in "${build_names[@]}"; do
    [[ " ${callgrind_builds[*]} " == *" $build "* ]] && continue
    pairs=()
    for program in now before; do
      path=$binary
      [ "$program" = before ] && path=$before
      commands=()
      for o in none "${combinations[@]}"; do
        given=$o
        [ "$o" = none ] && given=""
        on_both_data "$program $o" "HEXORIUM_ISA=$build $path $given"
      done
      for o in "" /G /A /H; do on_encodings "$program${o:+ $o}" "HEXORIUM_ISA=$build $path" $o; done
      for ((i = 0; i < ${#commands[@]}; i += 3)); do pairs+=("${commands[i + 1]}" "${commands[i + 2]}"); done
    done
    alternating "before/$build" 5 3 --warmup 1 -- "${pairs[@]}"
  done
fi

# ---- The renderer alone: render_bench ---------------------------------------------------

# The build that the targets name under /N and /J against no option, where
# Google Benchmark is installed and the processor runs it: repetitions in
# random order, so that a change in the machine's load falls on all of them
# alike.
bench_build=$(python3 -c 'import json, sys
print(next(t["build"] for t in json.load(open(sys.argv[1]))["targets"] if t["kind"] == "render_bench_share"))' \
  bench/targets.json)
if [ -n "$render_bench" ]; then
  "$render_bench" --benchmark_filter="^$bench_build/(random|sjis)_(none|N|J)\$" --benchmark_min_time=0.1 \
    --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results/render-bench.json" --benchmark_out_format=json >/dev/null 2>&1 ||
    rm -f "$results/render-bench.json"
fi

# ---- Standard input ---------------------------------------------------------------

measure stdin --warmup 1 --runs "$own_runs" \
  -n "named random" "$binary $random >/dev/null 2>&1" \
  -n "file random" "$binary <$random >/dev/null 2>&1" \
  -n "pipe random" "cat $random | $binary >/dev/null 2>&1" \
  -n "limit random" "cat $random | cat >/dev/null" \
  -n "named sjis" "$binary $text >/dev/null 2>&1" \
  -n "file sjis" "$binary <$text >/dev/null 2>&1" \
  -n "pipe sjis" "cat $text | $binary >/dev/null 2>&1" \
  -n "limit sjis" "cat $text | cat >/dev/null"

# ---- Start and size ---------------------------------------------------------------

printf 'ABCDEFGHIJKLMNOP' >"$work/one-line.bin"
mkdir -p "$results/startup"
alternating startup/round 40 25 -N --warmup 5 -- \
  hexorium "$binary $work/one-line.bin" \
  xxd "xxd $work/one-line.bin"

# The peak resident size of a plain dump, the widest settings and standard
# input, and of xxd's plain dump.
peak_kib() {  # command... (standard input from $input)
  /usr/bin/time -f '%M' -o "$results/rss.txt" "$@" <"$input" >/dev/null 2>&1
  tail -1 "$results/rss.txt"
}
input=/dev/null
rss_plain=$(peak_kib "$binary" "$random")
rss_widest=$(peak_kib "$binary" /N /H /G "$text")
rss_jis=$(peak_kib "$binary" /J /N /H "$random")
input=$text
rss_stdin=$(peak_kib "$binary")
input=/dev/null
rss_xxd=$(peak_kib xxd "$random")
rm "$results/rss.txt"
printf '{"hexorium": {"plain": %s, "/N /H /G": %s, "/J /N /H": %s, "standard input": %s}, "xxd": %s}\n' \
  "$rss_plain" "$rss_widest" "$rss_jis" "$rss_stdin" "$rss_xxd" >"$results/rss.json"

# ---- The machine --------------------------------------------------------------------

json_strings() {  # values...: a JSON array of the strings
  local first=1 value
  printf '['
  for value in "$@"; do
    [ $first -eq 1 ] || printf ', '
    first=0
    printf '"%s"' "$value"
  done
  printf ']'
}
cat >"$results/machine.json" <<JSON
{
  "cpu": "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')",
  "cores": $(nproc),
  "load_average": "$(cut -d' ' -f1-3 /proc/loadavg)",
  "date": "$(date -u +%Y-%m-%d)",
  "build": "$(env -u HEXORIUM_ISA "$root/build/bench/bench/renderer_build")",
  "size_mib": $size_mib,
  "bytes": $bytes,
  "runs": $runs,
  "own_runs": $own_runs,
  "callgrind_bytes": $callgrind_bytes,
  "builds": $(json_strings "${build_names[@]}"),
  "callgrind_builds": $(json_strings "${callgrind_builds[@]}"),
  "before": "$before",
  "plain_builds": $(json_strings "${plain_builds[@]}"),
  "render_bench_build": "$bench_build",
  "combinations": $(json_strings "${combinations[@]}"),
  "auto_cases": $(json_strings "${auto_cases[@]}")
}
JSON
echo "results: $results" >&2
