#!/usr/bin/env bash
# Whole-process comparison of hexorium with other dump programs.
#
#   bash bench/compare.sh [--quick] [--binary PATH]
#
# Makes 64 MiB of random bytes and 64 MiB of Shift-JIS text, runs every
# program side by side in one hyperfine run, to /dev/null and through
# "| cat", next to the pipe's own limit (cat of a file as large as
# hexorium's output, through the same "| cat"). Prints MB/s of input and the
# ratios, and writes docs/PERFORMANCE.md and docs/performance.png.
# --quick uses 8 MiB and fewer runs, for a look without waiting.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

size_mib=64
runs=5
binary=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) size_mib=8; runs=3 ;;
    --binary) binary=$2; shift ;;
    *) echo "usage: bench/compare.sh [--quick] [--binary PATH]" >&2; exit 2 ;;
  esac
  shift
done

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v hexyl >/dev/null || need+=(hexyl)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
command -v xxd >/dev/null || need+=(xxd)
command -v hexdump >/dev/null || need+=(bsdextrautils)
command -v valgrind >/dev/null || need+=(valgrind)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

if [ -z "$binary" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target hexorium >/dev/null
  binary=$root/build/release/hexorium
fi

# Relative paths throughout: an argument that begins with "/" is an option.
work=bench/data
mkdir -p "$work"
bytes=$((size_mib * 1024 * 1024))
random=$work/random-${size_mib}m.bin
text=$work/sjis-${size_mib}m.txt

if [ ! -f "$random" ]; then
  head -c "$bytes" /dev/urandom >"$random"
fi

# Realistic Shift-JIS text: sentences of kanji, hiragana, katakana,
# half-width katakana, full-width and plain ASCII, numbered lines with CR LF,
# chosen pseudo-randomly so that no two blocks line up alike.
if [ ! -f "$text" ]; then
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
  : >"$text"
  while [ "$(stat -c %s "$text")" -lt "$bytes" ]; do cat "$work/block.txt" >>"$text"; done
  truncate -s "$bytes" "$text"
fi

# A file as large as hexorium's output, for the pipe's own limit.
"$binary" "$random" >"$work/output-random.txt" 2>/dev/null
"$binary" "$text" >"$work/output-sjis.txt" 2>/dev/null

results=$root/bench/results
mkdir -p "$results"
table=$results/table.tsv
printf 'data\tprogram\tto /dev/null MB/s\tthrough | cat MB/s\n' >"$table"

measure() {  # data-name input-file
  local name=$1 input=$2 csv=$results/$1.csv
  local rel=$input
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" \
    -n "hexorium" "$binary $rel >/dev/null 2>&1" \
    -n "xxd" "xxd $rel >/dev/null" \
    -n "hexdump -C" "hexdump -C $rel >/dev/null" \
    -n "od -A x -t x1z" "od -A x -t x1z $rel >/dev/null" \
    -n "hexyl" "hexyl --color=never $rel >/dev/null" \
    -n "hexorium | cat" "$binary $rel 2>/dev/null | cat >/dev/null" \
    -n "xxd | cat" "xxd $rel | cat >/dev/null" \
    -n "hexdump -C | cat" "hexdump -C $rel | cat >/dev/null" \
    -n "od -A x -t x1z | cat" "od -A x -t x1z $rel | cat >/dev/null" \
    -n "hexyl | cat" "hexyl --color=never $rel | cat >/dev/null" \
    -n "pipe limit" "cat bench/data/output-$name.txt | cat >/dev/null" >&2
  # csv columns: command,mean,stddev,median,user,system,min,max
  awk -F, -v bytes="$bytes" -v name="$name" 'NR > 1 {
      mbps[$1] = bytes / $4 / 1e6
    }
    END {
      split("hexorium,xxd,hexdump -C,od -A x -t x1z,hexyl", programs, ",")
      for (i = 1; i <= 5; i++) {
        p = programs[i]
        printf "%s\t%s\t%.0f\t%.0f\n", name, p, mbps[p], mbps[p " | cat"]
      }
      printf "%s\tpipe limit\t-\t%.0f\n", name, mbps["pipe limit"]
    }' "$csv" >>"$table"
}

measure random "$random"
measure sjis "$text"

# Option combinations outside the plain case, to /dev/null.
options_csv=$results/options.csv
rel_random=$random
rel_text=$text
hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$options_csv" \
  -n "/N random" "$binary /N $rel_random >/dev/null" \
  -n "/H random" "$binary /H $rel_random >/dev/null" \
  -n "/J random" "$binary /J $rel_random >/dev/null" \
  -n "/G random" "$binary /G $rel_random >/dev/null" \
  -n "/A random" "$binary /A $rel_random >/dev/null" \
  -n "/A /G random" "$binary /A /G $rel_random >/dev/null" \
  -n "/N /H /G sjis" "$binary /N /H /G $rel_text >/dev/null" \
  -n "/J sjis" "$binary /J $rel_text >/dev/null" \
  -n "stdin pipe sjis" "cat $rel_text | $binary >/dev/null" \
  -n "stdin file sjis" "$binary <$rel_text >/dev/null" >&2

# Startup: a one-line dump, against xxd.
printf 'ABCDEFGHIJKLMNOP' >"$work/one-line.bin"
startup_csv=$results/startup.csv
hyperfine --style basic -N --warmup 20 --runs 300 --export-csv "$startup_csv" \
  -n "hexorium one line" "$binary bench/data/one-line.bin" \
  -n "xxd one line" "xxd bench/data/one-line.bin" >&2

/usr/bin/time -o "$results/rss.txt" -f '%M' "$binary" "$text" >/dev/null 2>&1
peak_rss_kib=$(tail -1 "$results/rss.txt")
# callgrind counts instructions, which do not vary with the machine's load.
head -c $((4 * 1024 * 1024)) "$random" >"$work/random-4m.bin"
head -c $((4 * 1024 * 1024)) "$text" >"$work/sjis-4m.txt"
instructions_per_byte() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" "$1" 2>&1 >/dev/null |
    awk -v bytes=$((4 * 1024 * 1024)) '/Collected/ { printf "%.1f", $NF / bytes }'
}
ipb_random=$(instructions_per_byte "$work/random-4m.bin")
ipb_sjis=$(instructions_per_byte "$work/sjis-4m.txt")

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
flags=$(grep -m1 '^flags' /proc/cpuinfo)
isa="SSE2"
case "$flags" in *sse4_1*) isa="SSE4.1" ;; esac
case "$flags" in *avx2*) isa="AVX2" ;; esac
case "$flags" in *avx512bw*) isa="AVX-512" ;; esac

# Chart: input MB/s to /dev/null, by program and data.
chart_data=$results/chart.dat
awk -F'\t' 'NR > 1 && $2 != "pipe limit" { v[$2, $1] = $3; p[$2] = 1 }
  END { for (x in p) printf "\"%s\" %s %s\n", x, v[x, "random"], v[x, "sjis"] }' "$table" |
  sort -t'"' -k3 -rn >"$chart_data"
gnuplot <<EOF
set terminal pngcairo size 900,480 font "sans,11"
set output "$root/docs/performance.png"
set title "Input MB/s, output to /dev/null (${size_mib} MiB, higher is better)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set logscale y
set ylabel "MB/s (log scale)"
set grid ytics
set key top right
plot "$chart_data" using 2:xtic(1) title "random bytes", "" using 3 title "Shift-JIS text"
EOF

ratio() {  # data peer mode-column
  awk -F'\t' -v data="$1" -v peer="$2" -v col="$3" '
    $1 == data && $2 == "hexorium" { h = $col }
    $1 == data && $2 == peer { p = $col }
    END { if (p > 0) printf "%.0f", h / p; else printf "-" }' "$table"
}

{
  echo "# Performance"
  echo
  echo "Measured by \`bash bench/compare.sh\` on $(date -u +%Y-%m-%d): ${cpu}, $(nproc) cores,"
  echo "widest vector instructions: ${isa}. ${size_mib} MiB of input, whole process,"
  echo "hyperfine median of ${runs} runs. MB/s are megabytes (10^6 bytes) of input per second."
  echo
  echo "| data | program | to /dev/null MB/s | through \`| cat\` MB/s |"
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
  echo "Other option combinations and standard input, to /dev/null:"
  echo
  echo "| run | MB/s |"
  echo "|---|---:|"
  awk -F, -v bytes="$bytes" 'NR > 1 { printf "| %s | %.0f |\n", $1, bytes / $4 / 1e6 }' "$options_csv"
  echo
  awk -F, 'NR > 1 { printf "Startup, %s: %.2f ms median.  \n", $1, $4 * 1000 }' "$startup_csv"
  echo "Peak resident size dumping the ${size_mib} MiB text file: ${peak_rss_kib} KiB."
  echo "Instructions per input byte (callgrind, 4 MiB): random ${ipb_random}, Shift-JIS ${ipb_sjis}."
  echo
  echo "![Input MB/s by program](performance.png)"
} >"$root/docs/PERFORMANCE.md"

column -t -s $'\t' "$table"
echo
echo "ratios and the rest: docs/PERFORMANCE.md"
