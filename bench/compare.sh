#!/usr/bin/env bash
# Whole-process comparison of hexorium with other dump programs.
#
#   bash bench/compare.sh [--quick] [--binary PATH]
#
# Makes 64 MiB of random bytes and 64 MiB of Shift-JIS text and runs, side by
# side in one hyperfine run per data set, hexorium, xxd, hexdump -C,
# od -A x -t x1z and hexyl, to /dev/null and through "| cat", next to the
# pipe's own limit (cat of a file as large as hexorium's output, through the
# same "| cat"). Then every build of the renderer (HEXORIUM_ISA), every
# combination of /N /H /G /A /J, standard input from a pipe and from a file,
# the start of a one-line dump against xxd's, the peak resident size, and
# the instructions per input byte of each build under callgrind, the one
# figure that does not move with the load of a shared machine (callgrind
# knows no AVX-512: HEXORIUM_ISA=avx512 runs the AVX2 build there); and
# --encoding=utf-8 and euc-jp on random bytes and on the Japanese text.
#
# Prints the table and writes this processor model's section of
# docs/PERFORMANCE.md (the other models' stay), its chart
# docs/performance-MODEL.png, and docs/performance.png, the latest chart.
# --quick uses 8 MiB and fewer runs, for a look without waiting; --binary
# measures a hexorium built elsewhere (by default the release preset is
# built in build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

size_mib=64
runs=5       # runs of each command that involves the slow peers
own_runs=15  # runs of commands that are hexorium alone
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) size_mib=8; runs=3; own_runs=5 ;;
    --binary) binary=$2; shift ;;
    *) echo "usage: bash bench/compare.sh [--quick] [--binary PATH]" >&2; exit 2 ;;
  esac
  shift
done

# ---- Tools ----------------------------------------------------------------------

# The build of the program, the peers (hexdump is in bsdextrautils), the
# chart, callgrind and /usr/bin/time for the peak resident size.
sh scripts/install-packages cmake ninja-build g++ hyperfine hexyl gnuplot-nox xxd bsdextrautils valgrind time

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
  head -c 1000000 "$text" | iconv -c -f CP932 -t UTF-8 >"$work/block-utf8.txt"
  iconv -c -f UTF-8 -t EUC-JP "$work/block-utf8.txt" >"$work/block-eucjp.txt"
  repeat_to_size "$work/block-utf8.txt" "$utf8_text"
  repeat_to_size "$work/block-eucjp.txt" "$euc_text"
fi

# Files as large as hexorium's output, for the pipe's own limit.
"$binary" "$random" 2>/dev/null | write_file "$work/output-random.txt"
"$binary" "$text" 2>/dev/null | write_file "$work/output-sjis.txt"

results=$root/bench/results
mkdir -p "$results"

# Mean user and system milliseconds of the command named $2 in the hyperfine
# csv $1: the renderer's share and the kernel's (reading the file, writing).
user_system() {
  awk -F, -v name="$2" '$1 == name { printf "%.0f / %.0f", $5 * 1000, $6 * 1000 }' "$1"
}

# Median MB/s of input for the command named $2 in the hyperfine csv $1.
# csv columns: command,mean,stddev,median,user,system,min,max
mbps() {
  awk -F, -v name="$2" -v bytes="$bytes" '$1 == name { printf "%.0f", bytes / $4 / 1e6 }' "$1"
}

# Close comparisons run in rounds, the order of the commands reversed in
# every other round, so that a change in the machine's load between the
# first command and the last does not favour one of them. Writes
# "name<TAB>median seconds" (the median of the rounds' medians) to $1.
# Arguments: output rounds runs hyperfine-options... -- name command ...
alternating() {
  local out=$1 rounds=$2 each=$3
  shift 3
  local options=()
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  local names=() commands=()
  while [ $# -gt 0 ]; do names+=("$1"); commands+=("$2"); shift 2; done
  local round i csv args
  : >"$out.rounds"
  for round in $(seq "$rounds"); do
    args=()
    for i in "${!names[@]}"; do
      [ $((round % 2)) -eq 0 ] && i=$((${#names[@]} - 1 - i))
      args+=(-n "${names[$i]}" "${commands[$i]}")
    done
    csv=$out.round.csv
    hyperfine --style basic "${options[@]}" --runs "$each" --export-csv "$csv" "${args[@]}" >&2
    awk -F, 'NR > 1 { print $1 "\t" $4 }' "$csv" >>"$out.rounds"
  done
  awk -F'\t' '{ v[$1] = v[$1] " " $2 }
    END { for (n in v) { k = split(v[n], a, " "); for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++)
            if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
          print n "\t" (k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2) } }' \
    "$out.rounds" >"$out"
}

# MB/s of input for the name $2 in the output $1 of alternating().
pooled_mbps() {
  awk -F'\t' -v name="$2" -v bytes="$bytes" '$1 == name { printf "%.0f", bytes / $2 / 1e6 }' "$1"
}

# ---- Against the peers --------------------------------------------------------------

table=$results/table.tsv
printf 'data\tprogram\tto /dev/null MB/s\tthrough | cat MB/s\n' >"$table"

measure_peers() {  # data-name input-file
  local name=$1 input=$2 csv=$results/$1.csv
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" \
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
    -n "pipe limit" "cat $work/output-$name.txt | cat >/dev/null" >&2
  # hexorium through the pipe against the pipe's limit, the comparison that
  # matters, once more in alternating rounds.
  local pipe=$results/$name-pipe.tsv
  alternating "$pipe" 4 "$runs" --warmup 1 -- \
    "hexorium | cat" "$binary $input 2>/dev/null | cat >/dev/null" \
    "pipe limit" "cat $work/output-$name.txt | cat >/dev/null"
  printf '%s\t%s\t%s\t%s\n' "$name" hexorium "$(mbps "$csv" hexorium)" \
    "$(pooled_mbps "$pipe" "hexorium | cat")" >>"$table"
  for program in xxd "hexdump -C" "od -A x -t x1z" hexyl; do
    printf '%s\t%s\t%s\t%s\n' "$name" "$program" "$(mbps "$csv" "$program")" \
      "$(mbps "$csv" "$program | cat")" >>"$table"
  done
  printf '%s\tpipe limit\t-\t%s\n' "$name" "$(pooled_mbps "$pipe" "pipe limit")" >>"$table"
}

measure_peers random "$random"
measure_peers sjis "$text"

# ---- The builds of the renderer, to /dev/null --------------------------------------

builds_csv=$results/builds.csv
build_names=(avx512 avx2 ssse3 sse2 portable reference)
build_args=()
for build in "${build_names[@]}"; do
  build_args+=(-n "$build random" "HEXORIUM_ISA=$build $binary $random >/dev/null 2>&1")
  build_args+=(-n "$build sjis" "HEXORIUM_ISA=$build $binary $text >/dev/null 2>&1")
done
hyperfine --style basic --warmup 1 --runs "$own_runs" --export-csv "$builds_csv" \
  "${build_args[@]}" >&2

# callgrind counts instructions, which do not vary with the machine's load.
callgrind_bytes=$((4 * 1024 * 1024))
head -c "$callgrind_bytes" "$random" | write_file "$work/random-4m.bin"
head -c "$callgrind_bytes" "$text" | write_file "$work/sjis-4m.txt"
instructions_per_byte() {  # build file [option...]
  local build=$1 file=$2
  shift 2
  HEXORIUM_ISA=$build valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" "$@" "$file" \
    2>&1 >/dev/null | awk -v bytes="$callgrind_bytes" '/Collected/ { printf "%.2f", $NF / bytes }'
}
builds_tsv=$results/builds.tsv
printf 'build\trandom MB/s\tsjis MB/s\trandom user/system ms\trandom instructions/byte\tsjis instructions/byte\n' \
  >"$builds_tsv"
for build in "${build_names[@]}"; do
  if [ "$build" = avx512 ]; then
    ipb_random="-"
    ipb_sjis="-"
  else
    ipb_random=$(instructions_per_byte "$build" "$work/random-4m.bin")
    ipb_sjis=$(instructions_per_byte "$build" "$work/sjis-4m.txt")
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$build" "$(mbps "$builds_csv" "$build random")" \
    "$(mbps "$builds_csv" "$build sjis")" "$(user_system "$builds_csv" "$build random")" \
    "$ipb_random" "$ipb_sjis" >>"$builds_tsv"
done

# ---- Every combination of the options, to /dev/null ------------------------------

options_csv=$results/options.csv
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
option_args=()
for o in "${combinations[@]}"; do
  option_args+=(-n "$o random" "$binary $o $random >/dev/null 2>&1")
  option_args+=(-n "$o sjis" "$binary $o $text >/dev/null 2>&1")
done
hyperfine --style basic --warmup 1 --runs "$own_runs" --export-csv "$options_csv" \
  "${option_args[@]}" >&2
options_tsv=$results/options.tsv
printf 'options\trandom MB/s\tsjis MB/s\n' >"$options_tsv"
for o in "${combinations[@]}"; do
  printf '%s\t%s\t%s\n' "$o" "$(mbps "$options_csv" "$o random")" \
    "$(mbps "$options_csv" "$o sjis")" >>"$options_tsv"
done

# ---- Instructions per byte of every option combination ------------------------------

# The vector builds under callgrind, every combination against the figures
# of bench/instructions-before.tsv. The runs count instructions, not time,
# so they share the processors.
combination_ipb=$results/combinations-ipb.tsv
: >"$combination_ipb"
for build in avx2 ssse3 sse2; do
  for data in random sjis; do
    file=$work/random-4m.bin
    [ "$data" = sjis ] && file=$work/sjis-4m.txt
    for o in none "${combinations[@]}"; do
      (
        set --
        # shellcheck disable=SC2086
        [ "$o" = none ] || set -- $o
        printf '%s\t%s\t%s\t%s\n' "$build" "$o" "$data" "$(instructions_per_byte "$build" "$file" "$@")" \
          >>"$combination_ipb"
      ) &
      while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
    done
  done
done
wait
sort -o "$combination_ipb" "$combination_ipb"
# build, options, data, now, before
combination_cmp=$results/combinations-compared.tsv
awk -F'\t' 'NR == FNR { if ($1 !~ /^#/ && $1 != "build") before[$1 "\t" $2 "\t" $3] = $4; next }
  { k = $1 "\t" $2 "\t" $3; print k "\t" $4 "\t" (k in before ? before[k] : "-") }' \
  bench/instructions-before.tsv "$combination_ipb" >"$combination_cmp"
ipb_of() {  # build options data
  awk -F'\t' -v b="$1" -v o="$2" -v d="$3" '$1 == b && $2 == o && $3 == d { print $4 " (" $5 ")" }' \
    "$combination_cmp"
}

# ---- The renderer alone: render_bench ---------------------------------------------------

# The AVX2 build under /N and /J against no option, where Google Benchmark
# is installed and the processor runs AVX2: median bytes per second of
# repetitions in random order, so that a change in the machine's load
# falls on all of them alike.
bench_tsv=$results/render-bench.tsv
: >"$bench_tsv"
if [ -n "$render_bench" ]; then
  "$render_bench" --benchmark_filter='^avx2/(random|sjis)_(none|N|J)$' --benchmark_min_time=0.1 \
    --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv \
    2>/dev/null | awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
      printf "%s\t%.0f\n", $1, $6 / 1e6 }' >"$bench_tsv" || true
fi
bench_mbps() { awk -F'\t' -v n="$1" '$1 == n { print $2 }' "$bench_tsv"; }

# ---- EUC-JP and UTF-8, to /dev/null ---------------------------------------------

encodings_csv=$results/encodings.csv
encoding_args=()
for e in utf-8 euc-jp; do
  japanese=$utf8_text
  [ "$e" = euc-jp ] && japanese=$euc_text
  for o in "" /G /A /H; do
    encoding_args+=(-n "$e$o random" "$binary --encoding=$e $o $random >/dev/null 2>&1")
    encoding_args+=(-n "$e$o text" "$binary --encoding=$e $o $japanese >/dev/null 2>&1")
  done
done
hyperfine --style basic --warmup 1 --runs "$own_runs" --export-csv "$encodings_csv" \
  "${encoding_args[@]}" >&2
encodings_tsv=$results/encodings.tsv
printf 'encoding\toptions\trandom MB/s\tJapanese text MB/s\n' >"$encodings_tsv"
for e in utf-8 euc-jp; do
  for o in "" /G /A /H; do
    printf '%s\t%s\t%s\t%s\n' "$e" "${o:--}" "$(mbps "$encodings_csv" "$e$o random")" \
      "$(mbps "$encodings_csv" "$e$o text")" >>"$encodings_tsv"
  done
done

# ---- Standard input ---------------------------------------------------------------

stdin_csv=$results/stdin.csv
hyperfine --style basic --warmup 1 --runs "$own_runs" --export-csv "$stdin_csv" \
  -n "named random" "$binary $random >/dev/null 2>&1" \
  -n "file random" "$binary <$random >/dev/null 2>&1" \
  -n "pipe random" "cat $random | $binary >/dev/null 2>&1" \
  -n "limit random" "cat $random | cat >/dev/null" \
  -n "named sjis" "$binary $text >/dev/null 2>&1" \
  -n "file sjis" "$binary <$text >/dev/null 2>&1" \
  -n "pipe sjis" "cat $text | $binary >/dev/null 2>&1" \
  -n "limit sjis" "cat $text | cat >/dev/null" >&2
stdin_tsv=$results/stdin.tsv
printf 'data\tfile named\tstandard input from the file\tstandard input from a pipe\tthe pipe'"'"'s own limit\n' \
  >"$stdin_tsv"
for data in random sjis; do
  printf '%s\t%s\t%s\t%s\t%s\n' "$data" "$(mbps "$stdin_csv" "named $data")" \
    "$(mbps "$stdin_csv" "file $data")" "$(mbps "$stdin_csv" "pipe $data")" \
    "$(mbps "$stdin_csv" "limit $data")" >>"$stdin_tsv"
done

# ---- Start and size ---------------------------------------------------------------

printf 'ABCDEFGHIJKLMNOP' >"$work/one-line.bin"
startup=$results/startup.tsv
alternating "$startup" 40 25 -N --warmup 5 -- \
  hexorium "$binary $work/one-line.bin" \
  xxd "xxd $work/one-line.bin"
startup_ms() {
  awk -F'\t' -v name="$1" '$1 == name { printf "%.3f", $2 * 1000 }' "$startup"
}
startup_hexorium=$(startup_ms hexorium)
startup_xxd=$(startup_ms xxd)

# The largest resident size over a plain dump, the widest settings and
# standard input.
peak_kib() {  # command...
  /usr/bin/time -f '%M' -o "$results/rss.txt" "$@" >/dev/null 2>&1
  tail -1 "$results/rss.txt"
}
peak_rss_kib=0
for run in "$binary $random" "$binary /N /H /G $text" "$binary /J /N /H $random"; do
  # shellcheck disable=SC2086
  kib=$(peak_kib $run)
  [ "$kib" -gt "$peak_rss_kib" ] && peak_rss_kib=$kib
done
/usr/bin/time -f '%M' -o "$results/rss.txt" "$binary" <"$text" >/dev/null 2>&1
kib=$(tail -1 "$results/rss.txt")
[ "$kib" -gt "$peak_rss_kib" ] && peak_rss_kib=$kib
# shellcheck disable=SC2086
peak_rss_xxd=$(peak_kib xxd $random)

# ---- The machine --------------------------------------------------------------------

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
# The program's own choice, not a guess from the processor's flags.
build=$(env -u HEXORIUM_ISA "$root/build/bench/bench/renderer_build")

# ---- The targets --------------------------------------------------------------------

value() {  # tsv data column program
  awk -F'\t' -v data="$2" -v col="$3" -v program="$4" \
    '$1 == data && $2 == program { print $col }' "$1"
}
met() {  # awk condition over a and b
  awk -v a="$2" -v b="$3" "BEGIN { exit !($1) }" && echo "met" || echo "NOT met"
}
targets=$results/targets.md
{
  for data in random sjis; do
    h=$(value "$table" $data 3 hexorium)
    echo "| to /dev/null, $data: at least 1200 MB/s | $h MB/s | $(met 'a >= 1200' "$h" 0) |"
  done
  h=$(value "$table" random 3 hexorium)
  x=$(value "$table" random 3 xxd)
  d=$(value "$table" random 3 "hexdump -C")
  echo "| random: at least 30 times xxd | $(awk -v a="$h" -v b="$x" 'BEGIN { printf "%.1f", a / b }')× | $(met 'a >= 30 * b' "$h" "$x") |"
  echo "| random: at least 200 times hexdump -C | $(awk -v a="$h" -v b="$d" 'BEGIN { printf "%.0f", a / b }')× | $(met 'a >= 200 * b' "$h" "$d") |"
  for data in random sjis; do
    c=$(value "$table" $data 4 hexorium)
    l=$(value "$table" $data 4 "pipe limit")
    echo "| through \`\\| cat\`, $data: within 10 % of the pipe limit ($l MB/s) | $c MB/s ($(awk -v a="$c" -v b="$l" 'BEGIN { printf "%+.0f", (a / b - 1) * 100 }') %) | $(met 'a >= 0.9 * b' "$c" "$l") |"
  done
  slowest=$(awk -F'\t' 'NR > 1 { for (i = 2; i <= 3; i++) if (min == "" || $i + 0 < min + 0) { min = $i; at = $1 } }
    END { print min "\t" at }' "$options_tsv")
  echo "| every other option combination: at least 300 MB/s | slowest ${slowest%%$'\t'*} MB/s (${slowest#*$'\t'}) | $(met 'a >= 300' "${slowest%%$'\t'*}" 0) |"
  echo "| peak resident size at most 2 MiB | $peak_rss_kib KiB | $(met 'a <= 2048' "$peak_rss_kib" 0) |"
  echo "| start of a one-line dump no more than xxd's ($startup_xxd ms) | $startup_hexorium ms | $(met 'a <= b' "$startup_hexorium" "$startup_xxd") |"
  for data in random sjis; do
    a=$(mbps "$builds_csv" "avx2 $data")
    echo "| avx2 build (\`HEXORIUM_ISA=avx2\`), to /dev/null, $data: at least 1500 MB/s | $a MB/s | $(met 'a >= 1500' "$a" 0) |"
  done
  now=$(awk -F'\t' '$1 == "avx2" && $2 == "none" && $3 == "random" { print $4 }' "$combination_cmp")
  echo "| avx2 build, no option: at most 3.5 instructions per byte (before: 5.6) | $now | $(met 'a <= 3.5' "$now" 0) |"
  more=$(awk -F'\t' '$5 != "-" && $4 > $5 { n++ } END { print n + 0 }' "$combination_cmp")
  all=$(awk 'END { print NR }' "$combination_cmp")
  echo "| avx2, ssse3, sse2: no option combination more instructions per byte than before | $more of $all more | $(met 'a == 0' "$more" 0) |"
  if [ -s "$bench_tsv" ]; then
    lowest=$(for data in random sjis; do for o in N J; do
      awk -v a="$(bench_mbps "avx2/${data}_$o")" -v b="$(bench_mbps "avx2/${data}_none")" -v n="/$o $data" \
        'BEGIN { printf "%.0f\t%s\n", 100 * a / b, n }'; done; done | sort -n | head -1)
    echo "| render_bench, avx2: /N and /J at least 80 % of no option | lowest ${lowest%%$'\t'*} % (${lowest#*$'\t'}) | $(met 'a >= 80' "${lowest%%$'\t'*}" 0) |"
  fi
  for data in random sjis; do
    p=$(awk -F'\t' -v d=$data '$1 == d { print $4 }' "$stdin_tsv")
    n=$(awk -F'\t' -v d=$data '$1 == d { print $2 }' "$stdin_tsv")
    l=$(awk -F'\t' -v d=$data '$1 == d { print $5 }' "$stdin_tsv")
    echo "| standard input from a pipe, $data: as fast as the named file ($n MB/s) within the pipe's limit ($l MB/s) | $p MB/s | $(met 'a >= 0.9 * b' "$p" "$(awk -v a="$n" -v b="$l" 'BEGIN { print (a < b ? a : b) }')") |"
  done
  for e in utf-8 euc-jp; do
    r=$(awk -F'\t' -v e=$e '$1 == e && $2 == "-" { print $3 }' "$encodings_tsv")
    t=$(awk -F'\t' -v e=$e '$1 == e && $2 == "-" { print $4 }' "$encodings_tsv")
    echo "| --encoding=$e, random and Japanese text: at least 300 MB/s | $r MB/s; $t MB/s | $(met 'a >= 300 && b >= 300' "$r" "$t") |"
  done
} >"$targets"

# ---- Chart: input MB/s by program, to /dev/null and through | cat -------------------

# One chart per processor model, beside its section of docs/PERFORMANCE.md.
slug=$(printf '%s' "$cpu" | tr 'A-Z' 'a-z' | sed 's/([^)]*)//g; s/[^a-z0-9]\{1,\}/-/g; s/^-//; s/-$//')
chart_file=performance-$slug.png
chart_data=$results/chart.dat
for program in hexorium xxd hexyl "od -A x -t x1z" "hexdump -C" "pipe limit"; do
  printf '"%s" %s %s %s %s\n' "$program" \
    "$(value "$table" random 3 "$program")" "$(value "$table" sjis 3 "$program")" \
    "$(value "$table" random 4 "$program")" "$(value "$table" sjis 4 "$program")"
done | sed 's/ - / NaN /g; s/ -$/ NaN/' >"$chart_data"
gnuplot <<EOF
set terminal pngcairo size 960,520 font "sans,11"
set output "$root/docs/$chart_file"
set title "MB/s of input, whole process, ${size_mib} MiB (higher is better)\n${cpu}"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set logscale y
set yrange [1:*]
set ylabel "MB/s of input (log scale)"
set grid ytics
set key top right
set datafile missing "NaN"
plot "$chart_data" using 2:xtic(1) title "random bytes to /dev/null", \
     "" using 3 title "Shift-JIS text to /dev/null", \
     "" using 4 title "random bytes | cat", \
     "" using 5 title "Shift-JIS text | cat"
EOF

# ---- The report ---------------------------------------------------------------------

ratio() {  # data peer column
  awk -F'\t' -v data="$1" -v peer="$2" -v col="$3" '
    $1 == data && $2 == "hexorium" { h = $col }
    $1 == data && $2 == peer { p = $col }
    END { if (p > 0) printf "%.1f", h / p; else printf "-" }' "$table"
}

section=$results/machine.md
{
  echo "<!-- machine: $cpu -->"
  echo "## $cpu"
  echo
  echo "Measured by \`bash bench/compare.sh\` on $(date -u +%Y-%m-%d): ${cpu}, $(nproc) cores, load average"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) at the start of the report (a shared virtual machine: timings vary"
  echo "by tens of percent from run to run; the instruction counts below do not). Renderer build"
  echo "that the program takes on this machine: ${build}."
  echo "${size_mib} MiB of input, whole process, median of hyperfine runs (${runs} for the"
  echo "comparison with the peers, ${own_runs} for hexorium alone; hexorium through \`| cat\` and the"
  echo "pipe limit in four rounds of ${runs} in alternating order). MB/s are megabytes"
  echo "(10^6 bytes) of input per second. Through \`| cat\` every program is held at the"
  echo "speed of the pipe; the pipe limit is \`cat\` of a file as large as hexorium's"
  echo "output through the same \`| cat\`."
  echo
  echo "![MB/s of input by program]($chart_file)"
  echo
  echo "| data | program | to /dev/null MB/s | through \`\\| cat\` MB/s |"
  echo "|---|---|---:|---:|"
  awk -F'\t' 'NR > 1 { printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }' "$table"
  echo
  echo "Ratios of hexorium to each peer (to /dev/null; through \`| cat\`):"
  echo
  echo "| data | xxd | hexdump -C | od -A x -t x1z | hexyl |"
  echo "|---|---:|---:|---:|---:|"
  for data in random sjis; do
    printf '| %s |' "$data"
    for peer in xxd "hexdump -C" "od -A x -t x1z" hexyl; do
      printf ' %s×; %s× |' "$(ratio $data "$peer" 3)" "$(ratio $data "$peer" 4)"
    done
    echo
  done
  echo
  echo "### Targets"
  echo
  echo "| target | measured | |"
  echo "|---|---:|---|"
  cat "$targets"
  echo
  echo "### The builds of the renderer"
  echo
  echo "Each build forced with \`HEXORIUM_ISA\`, to /dev/null, with the mean user and system time"
  echo "of the random run (the renderer; the kernel's reading of the file and the writes);"
  echo "instructions per input byte of the whole process under callgrind (4 MiB; callgrind cannot"
  echo "run AVX-512)."
  echo
  echo "| build | random MB/s | Shift-JIS MB/s | random user / system ms | random instructions/byte | Shift-JIS instructions/byte |"
  echo "|---|---:|---:|---:|---:|---:|"
  awk -F'\t' 'NR > 1 { printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6 }' "$builds_tsv"
  echo
  echo "### Instructions per byte of every option combination"
  echo
  echo "Under callgrind, 4 MiB, random bytes / Shift-JIS text; in brackets the figures before the"
  echo "renderer's vector builds became one kernel (bench/instructions-before.tsv)."
  echo
  echo "| options | avx2 | ssse3 | sse2 |"
  echo "|---|---:|---:|---:|"
  for o in none "${combinations[@]}"; do
    printf '| %s |' "$o"
    for b in avx2 ssse3 sse2; do printf ' %s; %s |' "$(ipb_of $b "$o" random)" "$(ipb_of $b "$o" sjis)"; done
    echo
  done
  if [ -s "$bench_tsv" ]; then
    echo
    echo "### The renderer alone (render_bench, avx2 build)"
    echo
    echo "Median of 15 repetitions in random order, MB/s of input, the write left out."
    echo
    echo "| data | no option | /N | /J |"
    echo "|---|---:|---:|---:|"
    for data in random sjis; do
      echo "| $data | $(bench_mbps "avx2/${data}_none") | $(bench_mbps "avx2/${data}_N") | $(bench_mbps "avx2/${data}_J") |"
    done
  fi
  echo
  echo "### Option combinations, to /dev/null"
  echo
  echo "| options | random MB/s | Shift-JIS MB/s |"
  echo "|---|---:|---:|"
  awk -F'\t' 'NR > 1 { printf "| %s | %s | %s |\n", $1, $2, $3 }' "$options_tsv"
  echo
  echo "### EUC-JP and UTF-8, to /dev/null"
  echo
  echo "\`--encoding=utf-8\` and \`--encoding=euc-jp\` on the random bytes and on the Japanese"
  echo "text of the Shift-JIS data converted to each encoding."
  echo
  echo "| encoding | options | random MB/s | Japanese text MB/s |"
  echo "|---|---|---:|---:|"
  awk -F'\t' 'NR > 1 { printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }' "$encodings_tsv"
  echo
  echo "### Standard input, to /dev/null"
  echo
  echo "| data | file named, MB/s | \`< file\`, MB/s | \`cat file \\|\`, MB/s | \`cat file \\| cat\`, MB/s |"
  echo "|---|---:|---:|---:|---:|"
  awk -F'\t' 'NR > 1 { printf "| %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5 }' "$stdin_tsv"
  echo
  echo "### Start and size"
  echo
  echo "A one-line dump (16 bytes), the median of 40 rounds of 25 runs in alternating order:"
  echo "hexorium ${startup_hexorium} ms, xxd ${startup_xxd} ms.  "
  echo "Peak resident size, the largest over a plain dump, \`/N /H /G\`, \`/J /N /H\` and standard"
  echo "input of ${size_mib} MiB: ${peak_rss_kib} KiB (xxd: ${peak_rss_xxd} KiB)."
  echo "<!-- end of machine: $cpu -->"
} >"$section"

# docs/PERFORMANCE.md holds one section per processor model: this run's
# replaces the one of its own model, or follows the others.
doc=$root/docs/PERFORMANCE.md
merged=$results/PERFORMANCE.md
if [ ! -f "$doc" ] || ! grep -q '^<!-- machine: ' "$doc"; then
  {
    echo "# Performance"
    echo
    echo "One section per processor model, each written by \`bash bench/compare.sh\` on a machine of"
    echo "that model; a run replaces the section of its own model and leaves the others."
    echo
  } >"$doc"
fi
awk -v begin="<!-- machine: $cpu -->" -v end="<!-- end of machine: $cpu -->" -v section="$section" '
  function put() { while ((getline line < section) > 0) print line; close(section); done = 1 }
  $0 == begin { skipping = 1; put(); next }
  skipping { if ($0 == end) skipping = 0; next }
  { print }
  END { if (!done) { print ""; put() } }' "$doc" >"$merged"
cp "$merged" "$doc"
# The chart of the README: the latest run's.
cp "$root/docs/$chart_file" "$root/docs/performance.png"

column -t -s $'\t' "$table"
echo
column -t -s $'\t' "$builds_tsv"
echo
sed 's/^| //; s/ |$//' "$targets"
echo
echo "the rest: docs/PERFORMANCE.md"
