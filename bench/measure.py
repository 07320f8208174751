#!/usr/bin/env python3
"""Times staff_v3 on the benchmark workloads against a baseline, a floor and cat of what it
prints, and staff_export against the listing of the same file and its workbook against the
workbook's floor. The baseline of a listing is the stdio listing; of a dialogue (the session,
record entry alone, the searches), the stdio session, which must leave the same screen and
data file as staff_v3. The floor of a dialogue is the append floor: the bare appends of the
records, synced once as staff_v3 syncs them, and the writes of staff_v3's screen; it is timed
without the sync too ("unsynced"), the floor as it was first measured. The floor of the workbook is xlsx_floor: the same
cells written with libxlsxwriter in constant memory, which must give the same workbook.

Every run is a whole process in a fresh directory, stdin from a file and stdout to /dev/null.
The commands of one workload take turns (staff_v3, baseline, cat, staff_v3, ...) so that a
machine whose speed drifts slows all of them alike, and each ratio is taken run by run.

  measure.py BUILD_DIR [-n RUNS] [WORKLOAD ...]
  workloads: session entry9000 search1000 search3000 search9000 list9000 list200k export200k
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
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
WORKLOADS = {"session": ["session"], "entry9000": ["entry", "9000"],
             "search1000": ["search", "1000"], "search3000": ["search", "3000"],
             "search9000": ["search", "9000"], "list9000": ["list", "9000"],
             "list200k": ["list", "200000"], "export200k": ["list", "200000"]}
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
        lines = os.path.join(self.input_dir, "lines")
        self.lines = lines if os.path.exists(lines) else None  # what the dialogue must leave
        self.root = os.path.join(root, name)
        self.runs = 0
        self.staff_v3 = [os.path.join(build, "staff_v3")]
        self.build = build
        self.baseline = None  # known once reference() has run
        self.floor = None
        self.floor_unsynced = None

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
        """Runs staff_v3 and the baseline once, untimed, keeping what they print and checking
        that the baseline does the same work: cat is then given exactly these bytes."""
        self.v3_out = os.path.join(self.root, "staff_v3.out")
        with open(self.v3_out, "wb") as out:
            _, _, status, v3_dir = self.run(self.staff_v3, stdout=out)
        if status != 0:
            sys.exit("%s: staff_v3 ended with status %d" % (self.name, status))
        self.notes = []
        if self.data_file is None:
            self.check_baseline(v3_dir)
        else:
            self.baseline = [os.path.join(self.build, "stdio_listing")]
            base_out = os.path.join(self.root, "baseline.out")
            with open(base_out, "wb") as out:
                self.run(self.baseline, stdout=out)
            same = read_bytes(base_out) in read_bytes(self.v3_out)
            self.notes.append("staff_v3 prints the baseline's table: %s" % ("yes" if same else "NO"))
        self.cat = ["cat", self.v3_out]  # the limit: moving the bytes it prints
        self.notes.append("staff_v3 output: %d bytes" % os.path.getsize(self.v3_out))

    def check_baseline(self, v3_dir):
        """The baseline and the floor of a workload that starts without a data file must print
        the same screen and leave the same data file as staff_v3, byte for byte; the floor is
        given staff_v3's screen and the lines the dialogue must leave, so only its file can
        differ."""
        v3_file = read_bytes(os.path.join(v3_dir, "tarvik.txt"))
        if v3_file is None:
            sys.exit("%s: staff_v3 left no data file" % self.name)
        self.notes.append("data file after the run: %d lines" % v3_file.count(b"\n"))
        if read_bytes(self.lines) != v3_file:
            sys.exit("%s: staff_v3 did not leave the lines of the workload" % self.name)
        self.baseline = [os.path.join(self.build, "stdio_session")]
        self.floor = [os.path.join(self.build, "append_floor"), self.lines, self.v3_out]
        self.floor_unsynced = [self.floor[0], "--no-sync", *self.floor[1:]]
        for argv in self.baseline, self.floor:
            out_path = os.path.join(self.root, "baseline.out")
            with open(out_path, "wb") as out:
                _, _, status, d = self.run(argv, stdout=out)
            same_screen = status == 0 and read_bytes(out_path) == read_bytes(self.v3_out)
            same_file = read_bytes(os.path.join(d, "tarvik.txt")) == v3_file
            if not (same_screen and same_file):
                sys.exit("%s: %s does not do staff_v3's work (same screen: %s, same data file: "
                         "%s)" % (self.name, os.path.basename(argv[0]), same_screen, same_file))
        self.notes.append("stdio_session and append_floor: the same screen and data file as "
                          "staff_v3")

    def peak_rss_kib(self, argv):
        out = os.path.join(self.root, "time.%d" % self.runs)
        self.run(argv, wrap=["/usr/bin/time", "-f", "%M", "-o", out])
        with open(out) as f:
            return int(f.read().split()[-1])

    def system_calls(self):
        """Counts staff_v3's system calls on its output: writes on standard output, and the
        writes and fcntl calls (its locks) on the data file and the rt_sigprocmask calls (the
        signals held across them). None when strace is not installed."""
        if not shutil.which("strace"):
            return None
        log = os.path.join(self.root, "strace.%d" % self.runs)
        _, _, _, d = self.run(self.staff_v3, wrap=[
            "strace", "-f", "-qq", "-e", "trace=openat,close,write,fcntl,rt_sigprocmask",
            "-s", "0", "-o", log])
        calls = {"stdout": 0, "stdout_bytes": 0, "file_write": 0, "file_fcntl": 0,
                 "rt_sigprocmask": 0}
        data_fds = set()  # the descriptors tarvik.txt is open on
        with open(log) as f:
            for line in f:
                m = re.search(r"(\w+)\((AT_FDCWD, \"([^\"]*)\"|\w+)?.*= (-?\d+)", line)
                if not m:
                    continue
                name, fd, path, result = m.group(1), m.group(2), m.group(3), int(m.group(4))
                if name == "openat" and path == "tarvik.txt" and result >= 0:
                    data_fds.add(str(result))
                elif name == "close":
                    data_fds.discard(fd)
                elif name == "write" and fd == "1":
                    calls["stdout"] += 1
                    calls["stdout_bytes"] += max(0, result)
                elif name == "write" and fd in data_fds:
                    calls["file_write"] += 1
                elif name == "fcntl" and fd in data_fds:
                    calls["file_fcntl"] += 1
                elif name == "rt_sigprocmask":
                    calls["rt_sigprocmask"] += 1
        calls["records"] = (read_bytes(os.path.join(d, "tarvik.txt")) or b"").count(b"\n")
        return calls


def read_bytes(path):
    """The file's bytes, or None when there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def measure(w, runs):
    commands = {"staff_v3": w.staff_v3, "baseline": w.baseline, "floor": w.floor,
                "unsynced": w.floor_unsynced, "cat": w.cat}
    return take_turns(w, {k: v for k, v in commands.items() if v}, runs)


def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))


def same_workbook(a, b):
    """Two workbooks hold the same parts, byte for byte, but for the time they were made."""
    with zipfile.ZipFile(a) as za, zipfile.ZipFile(b) as zb:
        names = za.namelist()
        return names == zb.namelist() and all(
            za.read(n) == zb.read(n) for n in names if n != "docProps/core.xml")


def take_turns(w, commands, runs):
    """The commands' wall times, taking turns run by run after a round that warms the caches."""
    walls = {k: [] for k in commands}
    for r in range(runs + 1):
        for k, argv in commands.items():
            wall, _, _, d = w.run(argv)
            shutil.rmtree(d)
            if r:
                walls[k].append(wall)
    return walls


def measure_export(w, build, runs):
    """staff_export, in UTF-8 and in GBK, against staff_v3 listing the same file, and cat of
    the file and the export's output; then its workbook against the workbook's floor, the same
    cells written by a plain C program with libxlsxwriter in constant memory from the CSV."""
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
    walls = take_turns(w, commands, runs)
    med = {k: statistics.median(v) * 1000 for k, v in walls.items()}
    print("%-10s %9.1f %9.1f %10.1f %7.1f %15.2f %12.2f %9d" % (
        w.name, med["export"], med["export_gbk"], med["listing"], med["cat"],
        ratio(walls["listing"], walls["export"]), ratio(walls["listing"], walls["export_gbk"]),
        w.peak_rss_kib(export)), flush=True)
    notes = ["staff_export output: %d bytes, %d rows" % (os.path.getsize(out), rows)]

    # The floor writes its cells from the CSV as it stands, every text as typed.
    cells = os.path.join(w.root, "cells.csv")
    with open(cells, "wb") as f:
        w.run(export + ["--no-formula-guard"], stdout=f)
    workbook = export + ["-o", "staff.xlsx"]
    floor = [os.path.join(build, "xlsx_floor"), cells, "staff.xlsx"]
    made = []
    for argv in workbook, floor:
        _, _, status, d = w.run(argv)
        if status != 0:
            sys.exit("%s: %s ended with status %d" % (w.name, os.path.basename(argv[0]), status))
        made.append(os.path.join(d, "staff.xlsx"))
    if not same_workbook(*made):
        sys.exit("%s: xlsx_floor does not write staff_export's workbook" % w.name)
    for path in made:
        shutil.rmtree(os.path.dirname(path))
    walls = take_turns(w, {"workbook": workbook, "floor": floor}, runs)
    print()
    print("%-10s %11s %8s %14s %9s %9s" % ("workload", "workbook ms", "floor ms",
                                          "workbook/floor", "RSS KB", "floor RSS"))
    print("%-10s %11.1f %8.1f %14.3f %9d %9d" % (
        w.name, statistics.median(walls["workbook"]) * 1000,
        statistics.median(walls["floor"]) * 1000, ratio(walls["workbook"], walls["floor"]),
        w.peak_rss_kib(workbook), w.peak_rss_kib(floor)), flush=True)
    notes.append("xlsx_floor: the same workbook as staff_export's")
    return notes


def load_average():
    """The 1, 5 and 15 minute load averages: how busy the machine was around the runs."""
    return " ".join("%.2f" % x for x in os.getloadavg())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("-n", type=int, default=7, help="counted runs of each command (default 7)")
    ap.add_argument("workloads", nargs="*", default=list(WORKLOADS))
    args = ap.parse_intermixed_args()
    args.build = os.path.abspath(args.build)  # the runs start in directories of their own
    root = tempfile.mkdtemp(prefix="staff-bench-")
    print("runs per command: %d (after one warm-up round); times are medians of wall time; "
          "load average %s" % (args.n, load_average()))
    listings = [n for n in args.workloads if n not in EXPORTS]
    if listings:
        print("%-10s %11s %11s %8s %11s %7s %11s %8s %11s %7s %9s %8s" % (
            "workload", "staff_v3 ms", "baseline ms", "floor ms", "unsynced ms", "cat ms",
            "baseline/v3", "v3/floor", "v3/unsynced", "v3/cat", "v3 RSS KB", "base RSS"))
    details = []
    for name in listings:
        w = Workload(name, root, args.build)
        w.reference()
        walls = measure(w, args.n)
        med = {k: statistics.median(v) * 1000 for k, v in walls.items()}
        rss_v3 = w.peak_rss_kib(w.staff_v3)
        rss_base = w.peak_rss_kib(w.baseline) if w.baseline else None
        print("%-10s %11.1f %11s %8s %11s %7.1f %11s %8s %11s %7.2f %9d %8s" % (
            name, med["staff_v3"], "%.1f" % med["baseline"] if w.baseline else "-",
            "%.1f" % med["floor"] if w.floor else "-",
            "%.1f" % med["unsynced"] if w.floor else "-", med["cat"],
            "%.2f" % ratio(walls["baseline"], walls["staff_v3"]) if w.baseline else "-",
            "%.2f" % ratio(walls["staff_v3"], walls["floor"]) if w.floor else "-",
            "%.2f" % ratio(walls["staff_v3"], walls["unsynced"]) if w.floor else "-",
            ratio(walls["staff_v3"], walls["cat"]), rss_v3,
            rss_base if rss_base is not None else "-"), flush=True)
        calls = w.system_calls()
        if calls is None:
            w.notes.append("system calls: skipped, strace is not installed")
        elif w.data_file:  # a listing: it reads the data file and enters nothing
            w.notes.append("system calls: %d writes on stdout (%d bytes each on average), %d "
                           "fcntl on the data file" % (
                               calls["stdout"], calls["stdout_bytes"] // max(1, calls["stdout"]),
                               calls["file_fcntl"]))
        else:
            on_file = calls["file_write"] + calls["file_fcntl"] + calls["rt_sigprocmask"]
            w.notes.append(
                "system calls: %d writes on stdout (%d bytes each on average); %d writes and %d "
                "fcntl on the data file and %d rt_sigprocmask, %.3f a record for its %d records" % (
                    calls["stdout"], calls["stdout_bytes"] // max(1, calls["stdout"]),
                    calls["file_write"], calls["file_fcntl"], calls["rt_sigprocmask"],
                    on_file / max(1, calls["records"]), calls["records"]))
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
    print("load average at the end: %s" % load_average())
    shutil.rmtree(root)


if __name__ == "__main__":
    main()
