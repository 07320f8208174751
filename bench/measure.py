#!/usr/bin/env python3
"""Times staff_v3 on the benchmark workloads against the stdio listing and against cat, and
staff_export against the listing of the same file.

Every run is a whole process in a fresh directory, stdin from a file and stdout to /dev/null.
The commands of one workload take turns (staff_v3, baseline, cat, staff_v3, ...) so that a
machine whose speed drifts slows all of them alike, and each ratio is taken run by run.

  measure.py BUILD_DIR [-n RUNS] [WORKLOAD ...]
  workloads: session list9000 list200k export200k
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORKLOADS = {"session": ["session"], "list9000": ["list", "9000"], "list200k": ["list", "200000"],
             "export200k": ["list", "200000"]}
EXPORTS = ["export200k"]  # staff_export's workloads, timed against the listing of their file


class Workload:
    def __init__(self, name, root, build):
        self.name = name
        self.input_dir = os.path.join(root, name, "input")
        os.makedirs(self.input_dir)
        subprocess.run([sys.executable, os.path.join(HERE, "workload.py"), *WORKLOADS[name],
                        self.input_dir], check=True)
        self.stdin = os.path.join(self.input_dir, "stdin")
        data = os.path.join(self.input_dir, "tarvik.txt")
        self.data_file = data if os.path.exists(data) else None
        self.root = os.path.join(root, name)
        self.runs = 0
        self.staff_v3 = [os.path.join(build, "staff_v3")]
        self.baseline = [os.path.join(build, "stdio_listing")] if self.data_file else None

    def fresh_dir(self):
        """A new working directory holding the data file the workload starts from."""
        self.runs += 1
        d = os.path.join(self.root, "run%d" % self.runs)
        os.mkdir(d)
        if self.data_file:
            shutil.copyfile(self.data_file, os.path.join(d, "tarvik.txt"))
        return d

    def run(self, argv, stdout=subprocess.DEVNULL, wrap=()):
        """One timed run; returns (wall seconds, cpu seconds, exit status, directory)."""
        d = self.fresh_dir()
        with open(self.stdin, "rb") as stdin:
            start = time.perf_counter()
            p = subprocess.Popen([*wrap, *argv], stdin=stdin, stdout=stdout, cwd=d)
            _, status, usage = os.wait4(p.pid, 0)
            wall = time.perf_counter() - start
            p.returncode = os.waitstatus_to_exitcode(status)
        return wall, usage.ru_utime + usage.ru_stime, p.returncode, d

    def reference(self):
        """Runs staff_v3 and the baseline once, untimed, keeping what they print: cat is
        then given exactly these bytes."""
        self.v3_out = os.path.join(self.root, "staff_v3.out")
        with open(self.v3_out, "wb") as out:
            _, _, status, d = self.run(self.staff_v3, stdout=out)
        if status != 0:
            sys.exit("%s: staff_v3 ended with status %d" % (self.name, status))
        self.notes = []
        if self.data_file is None:
            with open(os.path.join(d, "tarvik.txt"), "rb") as f:
                lines = f.read().count(b"\n")
            self.notes.append("data file after the session: %d lines" % lines)
            # The limit for a session: moving its output bytes.
            self.cat = ["cat", self.v3_out]
        else:
            base_out = os.path.join(self.root, "baseline.out")
            with open(base_out, "wb") as out:
                self.run(self.baseline, stdout=out)
            with open(base_out, "rb") as b, open(self.v3_out, "rb") as v:
                same = b.read() in v.read()
            self.notes.append("staff_v3 prints the baseline's table: %s" % ("yes" if same else "NO"))
            # The limit for a listing: moving its input bytes and its output bytes.
            self.cat = ["cat", self.stdin, self.data_file, self.v3_out]
        self.notes.append("staff_v3 output: %d bytes" % os.path.getsize(self.v3_out))

    def peak_rss_kib(self, argv):
        out = os.path.join(self.root, "time.%d" % self.runs)
        self.run(argv, wrap=["/usr/bin/time", "-f", "%M", "-o", out])
        with open(out) as f:
            return int(f.read().split()[-1])

    def write_calls(self):
        """Counts staff_v3's write calls: on standard output, and on other descriptors (the
        data file)."""
        if not shutil.which("strace"):
            return None
        log = os.path.join(self.root, "strace.%d" % self.runs)
        self.run(self.staff_v3, wrap=["strace", "-f", "-qq", "-e", "trace=write", "-s", "0",
                                      "-o", log])
        calls = {"stdout": 0, "other": 0}
        stdout_bytes = 0
        with open(log) as f:
            for line in f:
                m = re.search(r"write\((\d+),.*= (-?\d+)", line)
                if not m:
                    continue
                if m.group(1) == "1":
                    calls["stdout"] += 1
                    stdout_bytes += max(0, int(m.group(2)))
                else:
                    calls["other"] += 1
        return calls, stdout_bytes


def measure(w, runs):
    commands = {"staff_v3": w.staff_v3, "baseline": w.baseline, "cat": w.cat}
    commands = {k: v for k, v in commands.items() if v}
    walls = {k: [] for k in commands}
    for r in range(runs + 1):  # the first round warms the caches and is not counted
        for k, argv in commands.items():
            wall, _, _, d = w.run(argv)
            shutil.rmtree(d)
            if r:
                walls[k].append(wall)
    return walls


def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))


def measure_export(w, build, runs):
    """staff_export, in UTF-8 and in GBK, against staff_v3 listing the same file, and cat of
    the file and the export's output."""
    export = [os.path.join(build, "staff_export")]
    out = os.path.join(w.root, "export.csv")
    with open(out, "wb") as f:
        _, _, status, _ = w.run(export, stdout=f)
    if status != 0:
        sys.exit("%s: staff_export ended with status %d" % (w.name, status))
    with open(out, "rb") as f:
        rows = f.read().count(b"\r\n") - 1
    commands = {"export": export, "export_gbk": export + ["--gbk"], "listing": w.staff_v3,
                "cat": ["cat", w.data_file, out]}
    walls = {k: [] for k in commands}
    for r in range(runs + 1):  # the first round warms the caches and is not counted
        for k, argv in commands.items():
            wall, _, _, d = w.run(argv)
            shutil.rmtree(d)
            if r:
                walls[k].append(wall)
    med = {k: statistics.median(v) * 1000 for k, v in walls.items()}
    print("%-10s %9.1f %9.1f %10.1f %7.1f %15.2f %12.2f %9d" % (
        w.name, med["export"], med["export_gbk"], med["listing"], med["cat"],
        ratio(walls["listing"], walls["export"]), ratio(walls["listing"], walls["export_gbk"]),
        w.peak_rss_kib(export)), flush=True)
    return ["staff_export output: %d bytes, %d rows" % (os.path.getsize(out), rows)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("-n", type=int, default=7, help="counted runs of each command (default 7)")
    ap.add_argument("workloads", nargs="*", default=list(WORKLOADS))
    args = ap.parse_intermixed_args()
    root = tempfile.mkdtemp(prefix="staff-bench-")
    print("runs per command: %d (after one warm-up round); times are medians of wall time"
          % args.n)
    listings = [n for n in args.workloads if n not in EXPORTS]
    if listings:
        print("%-9s %11s %11s %11s %13s %10s %9s %9s" % (
            "workload", "staff_v3 ms", "baseline ms", "cat ms", "baseline/v3", "v3/cat",
            "v3 RSS KB", "base RSS"))
    details = []
    for name in listings:
        w = Workload(name, root, args.build)
        w.reference()
        walls = measure(w, args.n)
        med = {k: statistics.median(v) * 1000 for k, v in walls.items()}
        rss_v3 = w.peak_rss_kib(w.staff_v3)
        rss_base = w.peak_rss_kib(w.baseline) if w.baseline else None
        print("%-9s %11.1f %11s %11.1f %13s %10.2f %9d %9s" % (
            name, med["staff_v3"], "%.1f" % med["baseline"] if w.baseline else "-", med["cat"],
            "%.2f" % ratio(walls["baseline"], walls["staff_v3"]) if w.baseline else "-",
            ratio(walls["staff_v3"], walls["cat"]), rss_v3,
            rss_base if rss_base is not None else "-"), flush=True)
        writes = w.write_calls()
        if writes is None:
            w.notes.append("write calls: skipped, strace is not installed")
        else:
            calls, stdout_bytes = writes
            w.notes.append("write calls: %d on stdout (%d bytes each on average), %d on the "
                           "data file" % (calls["stdout"], stdout_bytes // max(1, calls["stdout"]),
                                          calls["other"]))
        details.append((name, w.notes))
        shutil.rmtree(w.root)
    exports = [n for n in args.workloads if n in EXPORTS]
    if exports:
        if listings:
            print()
        print("%-10s %9s %9s %10s %7s %15s %12s %9s" % (
            "workload", "export ms", "--gbk ms", "listing ms", "cat ms", "listing/export",
            "listing/gbk", "RSS KB"))
    for name in exports:
        w = Workload(name, root, args.build)
        details.append((name, measure_export(w, args.build, args.n)))
        shutil.rmtree(w.root)
    for name, notes in details:
        print("%s: %s" % (name, "; ".join(notes)))
    shutil.rmtree(root)


if __name__ == "__main__":
    main()
