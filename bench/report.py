#!/usr/bin/env python3
"""The report step of the benchmark: reads what bench/measure.sh saved under
the results directory, checks every target of bench/targets.json, draws the
chart with gnuplot, and writes this processor model's section of
docs/PERFORMANCE.md (the other models' sections stay as they are). Prints
the tables and the targets; exits with 1 when a target is not met.

    python3 bench/report.py [--results DIR]

It measures nothing, so it may be run again on saved results at any time.
"""

import argparse
import json
import re
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PEERS = ["xxd", "hexdump -C", "od -A x -t x1z", "hexyl"]
DATA = ["random", "sjis"]
ENCODINGS = ["utf-8", "euc-jp"]
ENCODED_OPTIONS = ["", "/G", "/A", "/H"]
DOC_HEADER = """# Performance

One section per processor model, each written by `bash bench/compare.sh` on a machine of
that model; a run replaces the section of its own model and leaves the others.
"""


# ---- Reading the results ----------------------------------------------------------


def read_json(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def hyperfine(path):
    """The results of one hyperfine export by command name."""
    return {r["command"]: r for r in read_json(path)["results"]}


class Results:
    def __init__(self, directory):
        self.dir = Path(directory)
        self.machine = read_json(self.dir / "machine.json")
        self.bytes = self.machine["bytes"]
        self.peers = {d: hyperfine(self.dir / f"peers-{d}.json") for d in DATA}
        self.pipe = {d: self.pooled(f"pipe-{d}") for d in DATA}
        self.builds = self.pooled_results("builds")
        self.options = hyperfine(self.dir / "options.json")
        self.encodings = hyperfine(self.dir / "encodings.json")
        self.stdin = hyperfine(self.dir / "stdin.json")
        self.startup = self.pooled("startup/round")
        self.rss = read_json(self.dir / "rss.json")
        self.instructions = self.counts(self.dir / "callgrind.json")
        # The code before a change, where the run measured it (--before).
        before_counts = self.dir / "callgrind-before.json"
        self.instructions_then = self.counts(before_counts) if before_counts.exists() else {}
        self.wall_then = {
            path.name[: -len("-1.json")]: self.pooled_times(f"before/{path.name[: -len('-1.json')]}")
            for path in (self.dir / "before").glob("*-1.json")
        }
        # --encoding=auto against the name that it chooses, by kind of data:
        # each round's median seconds of the two.
        self.auto_cases = dict(c.split() for c in self.machine.get("auto_cases", []))
        self.auto_rounds = {d: self.rounds(f"auto-{d}") for d in self.auto_cases}
        bench = self.dir / "render-bench.json"
        self.render_bench = self.bench_medians(bench) if bench.exists() else {}
        self.before = self.instructions_before()

    @staticmethod
    def counts(path):
        """Instructions per byte by (build, options, data)."""
        return {
            (c["build"], c["options"], c["data"]): c["instructions"] / c["bytes"] for c in read_json(path)
        }

    def pooled_times(self, prefix):
        """Every run's seconds by name over the rounds PREFIX-1.json, PREFIX-2.json..."""
        times = {}
        for path in self.dir.glob(f"{prefix}-*.json"):
            for name, result in hyperfine(path).items():
                times.setdefault(name, []).extend(result["times"])
        return times

    def pooled_results(self, prefix):
        """By name over the rounds PREFIX-1.json, PREFIX-2.json...: the median of
        every run's seconds, and the mean user and system seconds of the
        rounds."""
        rounds = {}
        for path in sorted(self.dir.glob(f"{prefix}-*.json")):
            for name, result in hyperfine(path).items():
                rounds.setdefault(name, []).append(result)
        return {
            name: {
                "median": statistics.median(t for r in results for t in r["times"]),
                "user": statistics.mean(r["user"] for r in results),
                "system": statistics.mean(r["system"] for r in results),
            }
            for name, results in rounds.items()
        }

    def pooled(self, prefix):
        """Median seconds by name over the rounds PREFIX-1.json, PREFIX-2.json...:
        the median of the rounds' medians."""
        rounds = {}
        for path in self.dir.glob(f"{prefix}-*.json"):
            for name, result in hyperfine(path).items():
                rounds.setdefault(name, []).append(result["median"])
        return {name: statistics.median(medians) for name, medians in rounds.items()}

    def rounds(self, prefix):
        """Median seconds by name of each round PREFIX-1.json, PREFIX-2.json..."""
        return [
            {name: result["median"] for name, result in hyperfine(path).items()}
            for path in sorted(self.dir.glob(f"{prefix}-*.json"))
        ]

    @staticmethod
    def bench_medians(path):
        """MB/s of input by benchmark name: the median over the repetitions."""
        rates = {}
        for b in read_json(path)["benchmarks"]:
            if b.get("run_type") == "iteration":
                rates.setdefault(b["run_name"], []).append(b["bytes_per_second"])
        return {name: statistics.median(r) / 1e6 for name, r in rates.items()}

    @staticmethod
    def instructions_before():
        """bench/instructions-before.tsv: build, options, data, instructions per byte."""
        before = {}
        for line in (ROOT / "bench" / "instructions-before.tsv").read_text().splitlines():
            fields = line.split("\t")
            if line.startswith("#") or fields[0] == "build" or len(fields) < 4:
                continue
            before[(fields[0], fields[1], fields[2])] = float(fields[3])
        return before

    def mbps(self, seconds):
        return self.bytes / seconds / 1e6

    def median_mbps(self, results, name):
        return self.mbps(results[name]["median"])

    def to_null(self, data, program):
        return self.median_mbps(self.peers[data], program)

    def through_cat(self, data, program):
        if program == "hexorium":
            return self.mbps(self.pipe[data]["hexorium | cat"])
        if program == "pipe limit":
            return self.mbps(self.pipe[data]["pipe limit"])
        return self.median_mbps(self.peers[data], f"{program} | cat")

    def build_ipb(self, build, options, data):
        return self.instructions.get((build, options, data))

    def stdin_mbps(self, kind, data):
        return self.median_mbps(self.stdin, f"{kind} {data}")

    def build_encoded(self, build, encoding, data):
        """MB/s of a build in an encoding: data "random" or "text"."""
        return self.median_mbps(self.builds, f"{build} {encoding} {data}")

    def encoded(self, encoding, options, data):
        return self.median_mbps(self.encodings, f"{encoding}{options} {data}")

    def auto_ipb(self, data):
        """Instructions per byte of --encoding=auto and of the name it chooses."""
        build = self.machine["callgrind_builds"][0]
        named = f"--encoding={self.auto_cases[data]}"
        return (
            self.instructions.get((build, "--encoding=auto", data)),
            self.instructions.get((build, named, data)),
        )

    def auto_wall_clock(self, data):
        """MB/s of auto and of the name (medians of the rounds' medians), and
        the lowest and highest ratio of auto's time to the name's in a round."""
        rounds = self.auto_rounds[data]
        ratios = [r["auto"] / r["named"] for r in rounds]
        auto = self.mbps(statistics.median(r["auto"] for r in rounds))
        named = self.mbps(statistics.median(r["named"] for r in rounds))
        return auto, named, min(ratios), max(ratios)

    def startup_ms(self, program):
        return self.startup[program] * 1000

    def peak_rss(self):
        return max(self.rss["hexorium"].values())


# ---- The targets ------------------------------------------------------------------


def expand(target):
    """One target for each value of the list that its field "rows" names."""
    field = target.get("rows")
    if field is None:
        return [target]
    return [dict(target, **{field: value}) for value in target[field]]


def check(r, t):
    """(row text, measured, met) of target t against results r."""
    kind = t["kind"]
    fill = dict(t)
    if kind == "to_null":
        h = r.to_null(t["data"], "hexorium")
        return fill, f"{h:.0f} MB/s", h >= t["at_least_mbps"]
    if kind == "times_peer":
        ratio = r.to_null(t["data"], "hexorium") / r.to_null(t["data"], t["peer"])
        return fill, f"{ratio:.{t['digits']}f}×", ratio >= t["at_least"]
    if kind == "pipe_limit":
        c = r.through_cat(t["data"], "hexorium")
        limit = r.through_cat(t["data"], "pipe limit")
        fill["limit"] = f"{limit:.0f}"
        share = 1 - t["within_percent"] / 100
        return fill, f"{c:.0f} MB/s ({(c / limit - 1) * 100:+.0f} %)", c >= share * limit
    if kind == "option_combinations":
        slowest, at = min(
            (r.median_mbps(r.options, f"{o} {d}"), o) for o in r.machine["combinations"] for d in DATA
        )
        return fill, f"slowest {slowest:.0f} MB/s ({at})", slowest >= t["at_least_mbps"]
    if kind == "peak_rss":
        kib = r.peak_rss()
        return fill, f"{kib} KiB", kib <= t["at_most_kib"]
    if kind == "startup":
        own, peer = r.startup_ms("hexorium"), r.startup_ms(t["peer"])
        fill["peer_ms"] = f"{peer:.3f}"
        return fill, f"{own:.3f} ms", own <= peer
    if kind == "colour_share":
        shares = {
            b: r.median_mbps(r.builds, f"{b} colour {t['data']}")
            / r.median_mbps(r.builds, f"{b} {t['data']}")
            for b in r.machine["builds"]
        }
        worst = min(shares, key=shares.get)
        return fill, f"{worst}: {shares[worst]:.2f}", shares[worst] >= t["at_least_share"]
    if kind == "build_to_null":
        a = r.median_mbps(r.builds, f"{t['build']} {t['data']}")
        return fill, f"{a:.0f} MB/s", a >= t["at_least_mbps"]
    if kind == "instructions_per_byte":
        now = r.build_ipb(t["build"], t["options"], t["data"])
        return fill, f"{now:.2f}", now <= t["at_most"]
    if kind == "instructions_not_more":
        fill["builds"] = ", ".join(t["builds"])
        compared = [
            (now, r.before[key])
            for key, now in r.instructions.items()
            if key[0] in t["builds"] and key in r.before
        ]
        more = sum(1 for now, before in compared if round(now, 2) > before)
        return fill, f"{more} of {len(compared)} more", more == 0
    if kind == "render_bench_share":
        if not r.render_bench:
            return None
        b = t["build"]
        lowest, at = min(
            (100 * r.render_bench[f"{b}/{d}_{o}"] / r.render_bench[f"{b}/{d}_none"], f"/{o} {d}")
            for d in t["data"]
            for o in t["options"]
        )
        return fill, f"lowest {lowest:.0f} % ({at})", lowest >= t["at_least_percent"]
    if kind == "standard_input":
        d = t["data"]
        pipe, named, limit = (r.stdin_mbps(k, d) for k in ("pipe", "named", "limit"))
        fill["named"], fill["limit"] = f"{named:.0f}", f"{limit:.0f}"
        return fill, f"{pipe:.0f} MB/s", pipe >= t["at_least_share"] * min(named, limit)
    if kind == "encoding":
        e = t["encoding"]
        rnd, text = r.encoded(e, "", "random"), r.encoded(e, "", "text")
        low = t["at_least_mbps"]
        return fill, f"{rnd:.0f} MB/s; {text:.0f} MB/s", rnd >= low and text >= low
    if kind == "encoding_share":
        # Each build of the kernel (the reference runs the scalar renderers),
        # against its own default mode on the same kind of bytes.
        e = t["encoding"]
        lowest, at = min(
            (r.build_encoded(b, e, d) / r.median_mbps(r.builds, f"{b} {same}"), f"{b} {d}")
            for b in r.machine["builds"]
            if b not in r.machine.get("plain_builds", [])[:1]
            for d, same in (("random", "random"), ("text", "sjis"))
        )
        return fill, f"lowest {100 * lowest:.0f} % ({at})", lowest >= t["at_least_share"]
    if kind == "instructions_vs_before":
        if not r.instructions_then:
            return None
        allowed = 1 + t["within_percent"] / 100
        compared = [(now / r.instructions_then[key], key) for key, now in r.instructions.items() if key in r.instructions_then]
        worst, at = max(compared)
        more = sum(1 for ratio, _ in compared if ratio > allowed)
        return (
            fill,
            f"{more} of {len(compared)} above; highest {(worst - 1) * 100:+.1f} % ({at[0]} {at[1]} {at[2]})",
            more == 0,
        )
    if kind == "wall_clock_vs_before":
        if not r.wall_then:
            return None
        worst = None
        for build, times in r.wall_then.items():
            for name, now_times in times.items():
                if not name.startswith("now "):
                    continue
                then_times = times["before " + name[len("now "):]]
                now, then = statistics.median(now_times), statistics.median(then_times)
                # The spread: the interquartile range of the runs before,
                # relative to their median.
                q = statistics.quantiles(then_times, n=4)
                allowed = max(t["within_percent"] / 100, (q[2] - q[0]) / then)
                excess = now / then - 1 - allowed
                if worst is None or excess > worst[0]:
                    worst = (excess, now / then - 1, allowed, f"{build} {name[len('now '):]}")
        fill["builds"] = ", ".join(r.wall_then)
        excess, change, allowed, at = worst
        return fill, f"worst {change * 100:+.1f} % (allowed {allowed * 100:.1f} %; {at})", excess <= 0
    if kind == "auto_instructions":
        d = t["data"]
        if d not in r.auto_cases:
            return None
        auto, named = r.auto_ipb(d)
        fill["name"] = r.auto_cases[d]
        more = (auto / named - 1) * 100
        return fill, f"{more:+.2f} % ({auto:.2f} against {named:.2f})", more <= t["at_most_percent"]
    raise SystemExit(f"bench/targets.json: unknown kind of target {kind!r}")


def checked_targets(r):
    rows = []
    for target in read_json(ROOT / "bench" / "targets.json")["targets"]:
        for case in expand(target):
            outcome = check(r, case)
            if outcome is None:
                continue
            fill, measured, met = outcome
            rows.append((case["text"].format(**fill), measured, met))
    return rows


# ---- The chart ----------------------------------------------------------------------


def slug(cpu):
    s = re.sub(r"\([^)]*\)", "", cpu.lower())
    return re.sub(r"[^a-z0-9]+", "-", s).strip("-")


def draw_chart(r, path):
    """Input MB/s by program, to /dev/null and through | cat, on a log scale."""
    programs = ["hexorium", "xxd", "hexyl", "od -A x -t x1z", "hexdump -C", "pipe limit"]
    rows = []
    for p in programs:
        to_null = ["NaN" if p == "pipe limit" else f"{r.to_null(d, p):.0f}" for d in DATA]
        cat = [f"{r.through_cat(d, p):.0f}" for d in DATA]
        rows.append(f'"{p}" ' + " ".join(to_null + cat))
    series = [
        "random bytes to /dev/null",
        "Shift-JIS text to /dev/null",
        "random bytes | cat",
        "Shift-JIS text | cat",
    ]
    plots = ", ".join(
        f'$data using {i + 2}{":xtic(1)" if i == 0 else ""} title "{title}"'
        for i, title in enumerate(series)
    )
    script = "\n".join(
        [
            "$data << EOD",
            *rows,
            "EOD",
            'set terminal pngcairo size 960,520 font "sans,11"',
            f'set output "{path}"',
            f'set title "MB/s of input, whole process, {r.machine["size_mib"]} MiB'
            f' (higher is better)\\n{r.machine["cpu"]}"',
            "set style data histograms",
            "set style histogram clustered gap 1",
            "set style fill solid 0.85 border -1",
            "set logscale y",
            "set yrange [1:*]",
            'set ylabel "MB/s of input (log scale)"',
            "set grid ytics",
            "set key top right",
            'set datafile missing "NaN"',
            f"plot {plots}",
            "",
        ]
    )
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


# ---- The section of this processor model ------------------------------------------------


def table(header, rows, align):
    def line(cells):
        return "|" + "|".join(f" {c} " if c != "" else " " for c in cells) + "|"

    return [line(header), "|" + "|".join(align) + "|"] + [line(row) for row in rows]


def number(value, digits=0):
    return "-" if value is None else f"{value:.{digits}f}"


def section(r, chart_file, targets):
    m = r.machine
    cpu = m["cpu"]
    out = [
        f"<!-- machine: {cpu} -->",
        f"## {cpu}",
        "",
        f"Measured by `bash bench/compare.sh` on {m['date']}: {cpu}, {m['cores']} cores, load average",
        f"{m['load_average']} at the end of the measurements (a shared virtual machine: timings vary",
        "by tens of percent from run to run; the instruction counts below do not). Renderer build",
        f"that the program takes on this machine: {m['build']}.",
        f"{m['size_mib']} MiB of input, whole process, median of hyperfine runs ({m['runs']} for the",
        f"comparison with the peers, {m['own_runs']} for hexorium alone, the builds' table in three",
        f"rounds of {(m['own_runs'] + 2) // 3} in alternating order; hexorium through `| cat` and the",
        f"pipe limit in four rounds of {m['runs']} in alternating order). MB/s are megabytes",
        "(10^6 bytes) of input per second. Through `| cat` every program is held at the",
        "speed of the pipe; the pipe limit is `cat` of a file as large as hexorium's",
        "output through the same `| cat`.",
        "",
        f"![MB/s of input by program]({chart_file})",
        "",
    ]
    rows = []
    for d in DATA:
        for p in ["hexorium"] + PEERS:
            rows.append((d, p, number(r.to_null(d, p)), number(r.through_cat(d, p))))
        rows.append((d, "pipe limit", "-", number(r.through_cat(d, "pipe limit"))))
    out += table(
        ["data", "program", "to /dev/null MB/s", "through `\\| cat` MB/s"], rows, ["---", "---", "---:", "---:"]
    )
    out += ["", "Ratios of hexorium to each peer (to /dev/null; through `| cat`):", ""]
    rows = []
    for d in DATA:
        cells = [d]
        for p in PEERS:
            to_null = r.to_null(d, "hexorium") / r.to_null(d, p)
            cat = r.through_cat(d, "hexorium") / r.through_cat(d, p)
            cells.append(f"{to_null:.1f}×; {cat:.1f}×")
        rows.append(cells)
    out += table(["data"] + PEERS, rows, ["---"] + ["---:"] * len(PEERS))
    out += ["", "### Targets", ""]
    out += table(
        ["target", "measured", ""],
        [(text, measured, "met" if met else "NOT met") for text, measured, met in targets],
        ["---", "---:", "---"],
    )
    out += [
        "",
        "### The builds of the renderer",
        "",
        "Each build forced with `HEXORIUM_ISA`, to /dev/null, with the mean user and system time",
        "of the random run (the renderer; the kernel's reading of the file and the writes);",
        "instructions per input byte of the whole process under callgrind (4 MiB; callgrind cannot",
        "run AVX-512). In colour: `--color=always`, in the same run, and its share of the figure",
        "without colour.",
        "",
    ]
    encoded_rows = []
    rows = []
    for b in m["builds"]:
        random_run = r.builds[f"{b} random"]
        rows.append(
            (
                b,
                number(r.median_mbps(r.builds, f"{b} random")),
                number(r.median_mbps(r.builds, f"{b} sjis")),
                f"{random_run['user'] * 1000:.0f} / {random_run['system'] * 1000:.0f}",
                number(r.build_ipb(b, "none", "random"), 2),
                number(r.build_ipb(b, "none", "sjis"), 2),
            )
        )
    out += table(
        [
            "build",
            "random MB/s",
            "Shift-JIS MB/s",
            "random user / system ms",
            "random instructions/byte",
            "Shift-JIS instructions/byte",
        ],
        rows,
        ["---"] + ["---:"] * 5,
    )
    out += [
        "",
        "The same builds in EUC-JP and UTF-8, in the same hyperfine run: MB/s on the random bytes",
        "and on the Japanese text, each with its share of the build's default mode on the same kind",
        "of bytes (the Shift-JIS text for the Japanese text); instructions per byte under callgrind,",
        "in brackets those of the code before (`--before`), where the run measured it.",
        "",
    ]
    for b in m["builds"]:
        for e in ENCODINGS:
            cells = [b, e]
            for d, same in (("random", "random"), ("text", "sjis")):
                now = r.build_encoded(b, e, d)
                share = now / r.median_mbps(r.builds, f"{b} {same}")
                cells.append(f"{now:.0f} ({share * 100:.0f} %)")
            for d in ("random", {"utf-8": "utf8", "euc-jp": "eucjp"}[e]):
                key = (b, f"--encoding={e}", d)
                then = r.instructions_then.get(key)
                cells.append(number(r.instructions.get(key), 2) + ("" if then is None else f" ({then:.2f})"))
            encoded_rows.append(cells)
    out += table(
        [
            "build",
            "encoding",
            "random MB/s (share)",
            "Japanese text MB/s (share)",
            "random instructions/byte",
            "Japanese text instructions/byte",
        ],
        encoded_rows,
        ["---", "---"] + ["---:"] * 4,
    )
    out += [""]
    rows = []
    for b in m["builds"]:
        cells = [b]
        for d in DATA:
            colour = r.median_mbps(r.builds, f"{b} colour {d}")
            cells += [number(colour), f"{colour / r.median_mbps(r.builds, f'{b} {d}'):.2f}"]
        cells += [number(r.build_ipb(b, "--color=always", d), 2) for d in DATA]
        rows.append(tuple(cells))
    out += table(
        [
            "build",
            "colour random MB/s",
            "share",
            "colour Shift-JIS MB/s",
            "share",
            "colour random instructions/byte",
            "colour Shift-JIS instructions/byte",
        ],
        rows,
        ["---"] + ["---:"] * 6,
    )
    # The builds measured under every combination, the widest first.
    vector = [b for b in m.get("callgrind_builds", []) if b not in m.get("plain_builds", [])]
    out += [
        "",
        "### Instructions per byte of every option combination",
        "",
        "Under callgrind, 4 MiB, random bytes / Shift-JIS text; in brackets the figures before the",
        "renderer's vector builds became one kernel (bench/instructions-before.tsv).",
        "",
    ]

    def ipb_cell(b, o, d):
        now = r.build_ipb(b, o, d)
        before = r.before.get((b, o, d))
        return f"{number(now, 2)} ({'-' if before is None else f'{before:.2f}'})"

    rows = [
        [o] + [f"{ipb_cell(b, o, 'random')}; {ipb_cell(b, o, 'sjis')}" for b in vector]
        for o in ["none"] + m["combinations"]
    ]
    out += table(["options"] + vector, rows, ["---"] + ["---:"] * len(vector))
    if r.render_bench:
        out += [
            "",
            f"### The renderer alone (render_bench, {m['render_bench_build']} build)",
            "",
            "Median of 15 repetitions in random order, MB/s of input, the write left out.",
            "",
        ]
        rows = [
            [d] + [number(r.render_bench.get(f"{m['render_bench_build']}/{d}_{o}")) for o in ("none", "N", "J")] for d in DATA
        ]
        out += table(["data", "no option", "/N", "/J"], rows, ["---", "---:", "---:", "---:"])
    out += ["", "### Option combinations, to /dev/null", ""]
    rows = [
        (o, number(r.median_mbps(r.options, f"{o} random")), number(r.median_mbps(r.options, f"{o} sjis")))
        for o in m["combinations"]
    ]
    out += table(["options", "random MB/s", "Shift-JIS MB/s"], rows, ["---", "---:", "---:"])
    out += [
        "",
        "### EUC-JP and UTF-8, to /dev/null",
        "",
        "`--encoding=utf-8` and `--encoding=euc-jp` on the random bytes and on the Japanese",
        "text of the Shift-JIS data converted to each encoding.",
        "",
    ]
    rows = [
        (e, o or "-", number(r.encoded(e, o, "random")), number(r.encoded(e, o, "text")))
        for e in ENCODINGS
        for o in ENCODED_OPTIONS
    ]
    out += table(
        ["encoding", "options", "random MB/s", "Japanese text MB/s"], rows, ["---", "---", "---:", "---:"]
    )
    if r.auto_cases:
        out += [
            "",
            "### --encoding=auto against the name that it chooses",
            "",
            f"Instructions per input byte under callgrind (4 MiB, {m['callgrind_builds'][0]} build) and",
            f"MB/s to /dev/null ({m['size_mib']} MiB, median of four alternating rounds of {m['own_runs']}",
            "runs), for each kind of data with the encoding that auto chooses for it; the spread is",
            "the lowest and the highest ratio of auto's time to the name's in a round.",
            "",
        ]
        rows = []
        for d, name in r.auto_cases.items():
            auto, named = r.auto_ipb(d)
            auto_mbps, named_mbps, low, high = r.auto_wall_clock(d)
            rows.append(
                (
                    d,
                    name,
                    number(auto, 2),
                    number(named, 2),
                    f"{(auto / named - 1) * 100:+.2f} %",
                    number(auto_mbps),
                    number(named_mbps),
                    f"{(low - 1) * 100:+.1f} % to {(high - 1) * 100:+.1f} %",
                )
            )
        out += table(
            [
                "data",
                "chosen",
                "auto instructions/byte",
                "named instructions/byte",
                "difference",
                "auto MB/s",
                "named MB/s",
                "time, auto against named",
            ],
            rows,
            ["---", "---"] + ["---:"] * 6,
        )
    out += ["", "### Standard input, to /dev/null", ""]
    rows = [[d] + [number(r.stdin_mbps(k, d)) for k in ("named", "file", "pipe", "limit")] for d in DATA]
    out += table(
        ["data", "file named, MB/s", "`< file`, MB/s", "`cat file \\|`, MB/s", "`cat file \\| cat`, MB/s"],
        rows,
        ["---"] + ["---:"] * 4,
    )
    out += [
        "",
        "### Start and size",
        "",
        "A one-line dump (16 bytes), the median of 40 rounds of 25 runs in alternating order:",
        f"hexorium {r.startup_ms('hexorium'):.3f} ms, xxd {r.startup_ms('xxd'):.3f} ms.  ",
        "Peak resident size, the largest over a plain dump, `/N /H /G`, `/J /N /H` and standard",
        f"input of {m['size_mib']} MiB: {r.peak_rss()} KiB (xxd: {r.rss['xxd']} KiB).",
        f"<!-- end of machine: {cpu} -->",
    ]
    return "\n".join(out) + "\n"


def merged_document(old, cpu, new_section):
    """OLD with the section of CPU replaced by NEW_SECTION, or NEW_SECTION
    after the others when OLD has none for CPU."""
    if old is None or "<!-- machine: " not in old:
        old = DOC_HEADER
    begin, end = f"<!-- machine: {cpu} -->\n", f"<!-- end of machine: {cpu} -->\n"
    start = old.find(begin)
    if start >= 0:
        stop = old.find(end, start)
        stop = len(old) if stop < 0 else stop + len(end)
        return old[:start] + new_section + old[stop:]
    return old.rstrip("\n") + "\n\n" + new_section


# ---- The run ----------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", default=ROOT / "bench" / "results", type=Path)
    parser.add_argument(
        "--no-chart", action="store_true", help="leave the charts as they are (no gnuplot run)"
    )
    args = parser.parse_args()
    r = Results(args.results)
    cpu = r.machine["cpu"]
    targets = checked_targets(r)

    docs = ROOT / "docs"
    chart_file = f"performance-{slug(cpu)}.png"
    if not args.no_chart:
        draw_chart(r, docs / chart_file)
        # The chart of the README: the latest run's.
        (docs / "performance.png").write_bytes((docs / chart_file).read_bytes())
    doc = docs / "PERFORMANCE.md"
    old = doc.read_text(encoding="utf-8") if doc.exists() else None
    doc.write_text(merged_document(old, cpu, section(r, chart_file, targets)), encoding="utf-8")

    for d in DATA:
        for p in ["hexorium"] + PEERS + ["pipe limit"]:
            to_null = "-" if p == "pipe limit" else number(r.to_null(d, p))
            print(f"{d:8} {p:16} {to_null:>8} {number(r.through_cat(d, p)):>8}")
    print()
    for b in r.machine["builds"]:
        print(
            f"{b:10} {number(r.median_mbps(r.builds, f'{b} random')):>6} "
            f"{number(r.median_mbps(r.builds, f'{b} sjis')):>6} MB/s  "
            f"{number(r.build_ipb(b, 'none', 'random'), 2):>6} "
            f"{number(r.build_ipb(b, 'none', 'sjis'), 2):>6} instructions/byte"
        )
    print()
    for text, measured, met in targets:
        print(f"{'met    ' if met else 'NOT met'}  {text}: {measured}")
    print()
    print("the rest: docs/PERFORMANCE.md")
    missed = sum(1 for _, _, met in targets if not met)
    if missed:
        print(f"{missed} target(s) not met", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
