#!/usr/bin/python3
"""Whole-process times of the variable workbook with 128 variables: `cloudcfg-cli import-variables` against
openpyxl reading the same workbook, and `cloudcfg-cli export-variables` against openpyxl writing the same
rows (bench/variables_openpyxl.py). The two sides run in turn (A B A B ...) after a warm-up, so drift of a
shared machine hits both; each run's wall time and its processor time (user + system, from the kernel's
accounting of the finished process) are taken. Prints medians and both ratios, openpyxl over cloudcfg, and
beside them `cloudcfg-cli --version` run in the same turns: the part of cloudcfg's time that is its start.
Goals: import and export each at least 10 times faster. Run it on a release build.

Usage: bench/variables_bench.py [BIN_DIR] [RUNS]    (BIN_DIR defaults to build/bin; RUNS to 20)"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


def run_once(command):
    """Wall seconds and processor seconds of one run of command, its output thrown away."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed with {process.returncode}: {' '.join(command)}")
    return wall, usage.ru_utime + usage.ru_stime


def compare(label, cloudcfg, openpyxl, runs, goal, start):
    """start, `cloudcfg-cli --version`, runs in the same turns: what of cloudcfg's time is only its start."""
    run_once(cloudcfg)
    run_once(openpyxl)
    a, b, c = [], [], []
    for _ in range(runs):
        a.append(run_once(cloudcfg))
        b.append(run_once(openpyxl))
        c.append(run_once(start))
    for side, times in (("cloudcfg-cli", a), ("openpyxl", b), ("  --version", c)):
        walls = [t[0] * 1000 for t in times]
        cpus = [t[1] * 1000 for t in times]
        print(f"{label} {side:12}  wall median {statistics.median(walls):7.1f} ms  best {min(walls):7.1f} ms"
              f"   cpu median {statistics.median(cpus):7.1f} ms  ({runs} runs)")
    wall_ratio = statistics.median(y[0] / x[0] for x, y in zip(a, b))
    cpu_ratio = statistics.median(y[1] / max(x[1], 1e-4) for x, y in zip(a, b))
    print(f"{label} ratio openpyxl / cloudcfg: wall {wall_ratio:.1f}, cpu {cpu_ratio:.1f} (goal >= {goal})")


def read_back(reader, path):
    """The workbook at path as testsupport/read_workbook.py reads it with openpyxl."""
    return json.loads(subprocess.run([PYTHON, reader, path], check=True, capture_output=True).stdout)


def difference(ours, theirs):
    """What differs between two workbooks as read back: the sheets, each cell's value and type (a number is
    not a text) and the column widths, which the file stores as fractions of characters (to 1/256); empty when
    nothing does."""
    for key in ("sheets", "max_row", "max_column"):
        if ours[key] != theirs[key]:
            return f"{key}: {ours[key]} against {theirs[key]}"
    for number, (a, b) in enumerate(zip(ours["rows"], theirs["rows"]), start=1):
        if a != b:
            return f"row {number}: {a} against {b}"
    widths = (ours["widths"], theirs["widths"])
    if widths[0].keys() != widths[1].keys() or \
            any(abs(widths[0][k] - widths[1][k]) > 1 / 256 for k in widths[0]):
        return f"column widths: {widths[0]} against {widths[1]}"
    return ""


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    cli = os.path.join(bin_dir, "cloudcfg-cli")
    helper = os.path.join(HERE, "variables_openpyxl.py")
    reader = os.path.join(HERE, "..", "testsupport", "read_workbook.py")
    with tempfile.TemporaryDirectory() as out:
        project, work = os.path.join(out, "project.cloudv2"), os.path.join(out, "work.cloudv2")
        xlsx, csv = os.path.join(out, "variables.xlsx"), os.path.join(out, "variables.csv")
        theirs = os.path.join(out, "openpyxl.xlsx")
        subprocess.run([os.path.join(bin_dir, "variables_project"), project], check=True)
        subprocess.run([cli, "export-variables", project, xlsx], check=True, stderr=subprocess.DEVNULL)
        subprocess.run([cli, "export-variables", project, csv], check=True, stderr=subprocess.DEVNULL)
        subprocess.run([PYTHON, helper, "write", csv, theirs], check=True)
        # Both writers give the same workbook, and the import takes the table back unchanged.
        if problem := difference(read_back(reader, xlsx), read_back(reader, theirs)):
            sys.exit(f"the two workbooks differ: {problem}")
        shutil.copy(project, work)
        subprocess.run([cli, "import-variables", work, theirs], check=True, stderr=subprocess.DEVNULL)
        with open(project, "rb") as f1, open(work, "rb") as f2:
            if f1.read() != f2.read():
                sys.exit("the import changed the table")

        print("128 variables, whole process:")
        start = [cli, "--version"]
        compare("import", [cli, "import-variables", work, xlsx], [PYTHON, helper, "read", xlsx], runs, 10, start)
        compare("export", [cli, "export-variables", project, os.path.join(out, "a.xlsx")],
                [PYTHON, helper, "write", csv, os.path.join(out, "b.xlsx")], runs, 10, start)


if __name__ == "__main__":
    main()
