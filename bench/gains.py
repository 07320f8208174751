#!/usr/bin/env python3
"""The table of the programs' fast paths: each one's micro-benchmark against the plain code it
stands in for (the "gain/<path>/fast" and "gain/<path>/plain" pairs of micro_bench.cc), as the
Markdown table of bench/README.md.

  gains.py MICRO_BENCH [-n REPETITIONS] [--write README]

Prints the table; with --write it also replaces the table between the gains markers of README.
A fast path is kept only where its row shows at least 20% less time.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys

# path: (the fast path and where it is, what it is measured against, the workload)
PATHS = {
    "display_in_place": ("the display block written in place (`common/records/display.cc`)",
                         "each piece put through the console from a text of its own",
                         "the display block of 1000 records"),
    "labelled_int_in_place": ("`put_labelled_int` (`common/records/display.cc`)",
                              "the label, the integer and the line end each put through the "
                              "console",
                              "the slot lines of 1000 records found"),
    "text_size_by_words": ("`text_size_by_words` (`common/text/field.h`)",
                           "`strnlen`",
                           "the four texts' lengths of 1000 records"),
    "exact_layout": ("`read_exact_layout` (`common/records/record_line.cc`)",
                     "`read_field_by_field`, the general reader",
                     "10000 lines as staff_v3 writes them, read from memory"),
    "column_copies": ("`column_writer`: copies of known size (`common/records/record_line.h`)",
                      "each value, then spaces to its column's width",
                      "one listing row"),
    "short_decimal": ("`short_decimal_value` (`common/text/number_text.h`)",
                      "`strtod`",
                      "1000 six-decimal wages read"),
    "typed_wage": ("`short_decimal_value` in the console's wage reading (`common/io/console.cc`)",
                   "`from_chars`",
                   "1000 wages as clerks type them"),
    "fixed6_integers": ("`fixed6_in_integers` (`common/text/number_text.cc`)",
                        "`to_chars` with six decimals",
                        "1000 wages written with six decimals"),
    "sort_by_keys": ("`sort_by_keys` (`common/records/search_index.cc`)",
                     "`std::sort` of the whole entries",
                     "the keys of 9000 records entered, sorted in each of the three modes"),
    "first_not_below": ("`first_not_below` (`common/records/search_index.cc`)",
                        "`std::lower_bound`",
                        "9000 staff numbers looked up at random among 9000"),
    "search_index": ("the search index (`common/records/search_index.h`)",
                     "`matches` on every held record",
                     "100 searches by name in a register of 9000 records"),
}
BEGIN, END = "<!-- gains:begin -->", "<!-- gains:end -->"


def medians(micro_bench, repetitions):
    out = subprocess.run([micro_bench, "--benchmark_filter=^gain/", "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_min_time=0.2"],
                         check=True, capture_output=True, text=True).stdout
    report = json.loads(out)
    times = {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            sys.exit("gains: %s: %s" % (b["name"], b.get("error_message")))
        times.setdefault(b["run_name"], []).append(b["real_time"])
    return {name: statistics.median(t) for name, t in times.items()}, report["context"]


def table(times, context, repetitions):
    rows = ["| fast path | measured against | workload | plain ns | fast ns | less time |",
            "|---|---|---|---|---|---|"]
    for path, (what, against, workload) in PATHS.items():
        fast, plain = times["gain/%s/fast" % path], times["gain/%s/plain" % path]
        rows.append("| %s | %s | %s | %.1f | %.1f | %.0f%% |"
                    % (what, against, workload, plain, fast, 100 * (1 - fast / plain)))
    rows.append("")
    rows.append("Medians of %d repetitions of `bench/run gains` on %s, %d CPUs at %d MHz, %s."
                % (repetitions, context.get("date", "?")[:10], context.get("num_cpus", 0),
                   context.get("mhz_per_cpu", 0), compiler()))
    return "\n".join(rows)


def compiler():
    try:
        return subprocess.run(["c++", "--version"], capture_output=True,
                              text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return "compiler unknown"


def write(readme, text):
    with open(readme, encoding="utf-8") as f:
        old = f.read()
    pattern = re.compile(re.escape(BEGIN) + ".*?" + re.escape(END), re.S)
    if not pattern.search(old):
        sys.exit("gains: %s has no %s ... %s markers" % (readme, BEGIN, END))
    with open(readme, "w", encoding="utf-8") as f:
        f.write(pattern.sub(lambda _: BEGIN + "\n" + text + "\n" + END, old))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("micro_bench")
    parser.add_argument("-n", type=int, default=5, help="repetitions (default 5)")
    parser.add_argument("--write", metavar="README", help="the file whose table to replace")
    args = parser.parse_args()
    times, context = medians(args.micro_bench, args.n)
    text = table(times, context, args.n)
    print(text)
    if args.write:
        write(args.write, text)
        print("gains: table written to %s" % os.path.relpath(args.write))


if __name__ == "__main__":
    main()
