#!/usr/bin/python3
"""Start-up time of cloudcfg-cli beside a bare Qt program. The bare program (a QCoreApplication that prints
one line, as `--version` does) is compiled by this script in the same run, with the same compiler and Qt, so
both stand on one machine in one state. The programs run in turn (A B A B ...) after a warm-up, so drift of a
shared machine hits both; prints the median and best wall time of each, the median ratio and the shared
libraries each loads (counted from the dynamic loader's own trace, LD_DEBUG=libs). Also times `show` and
`export` of a 128-variable project, which start the same way and then do their work. Goal: `--version` within
1.3 times the bare program. Run it on a release build.

Usage: bench/startup_bench.py [BIN_DIR] [RUNS]    (BIN_DIR defaults to build/bin; RUNS to 50)"""
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

BARE = r"""
#include <QCoreApplication>
#include <cstdio>
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::fputs("bare 1.0\n", stdout);
    return 0;
}
"""


def build_bare(folder):
    """Compiles the bare program with the project's compiler and Qt; its path."""
    source, program = os.path.join(folder, "bare.cpp"), os.path.join(folder, "bare")
    with open(source, "w", encoding="utf-8") as f:
        f.write(BARE)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Core"], check=True, capture_output=True,
                           text=True).stdout
    subprocess.run(["c++", "-std=c++20", "-O2", "-fPIC", source, "-o", program] + shlex.split(flags), check=True)
    return program


def run_once(command):
    """Wall seconds of one run of command, its output thrown away."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, _ = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed: {' '.join(command)}")
    return wall


def loaded_libraries(command):
    """The shared libraries the dynamic loader initialises for one run of command."""
    env = dict(os.environ, LD_DEBUG="libs")
    trace = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    return sorted({line.split("calling init:")[1].strip() for line in trace.splitlines() if "calling init:" in line})


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    cli = os.path.join(bin_dir, "cloudcfg-cli")
    with tempfile.TemporaryDirectory() as out:
        bare = build_bare(out)
        project = os.path.join(out, "project.cloudv2")
        subprocess.run([os.path.join(bin_dir, "variables_project"), project], check=True)
        commands = {
            "bare QCoreApplication": [bare],
            "cloudcfg-cli --version": [cli, "--version"],
            "cloudcfg-cli show": [cli, "show", project],
            "cloudcfg-cli export": [cli, "export", project, os.path.join(out, "cloud.xlsx")],
        }
        for command in commands.values():
            run_once(command)
        times = {label: [] for label in commands}
        for _ in range(runs):
            for label, command in commands.items():
                times[label].append(run_once(command))

        bare_times = times["bare QCoreApplication"]
        print(f"start-up, whole process, wall time ({runs} runs in turn):")
        for label, command in commands.items():
            walls = [t * 1000 for t in times[label]]
            ratio = statistics.median(t / b for t, b in zip(times[label], bare_times))
            libraries = loaded_libraries(command)
            gui = "  Qt GUI loaded" if any("libQt6Gui" in lib for lib in libraries) else ""
            print(f"{label:24} median {statistics.median(walls):6.1f} ms  best {min(walls):6.1f} ms"
                  f"  x{ratio:5.2f} of bare  {len(libraries):3} libraries{gui}")
        ratio = statistics.median(t / b for t, b in zip(times["cloudcfg-cli --version"], bare_times))
        print(f"cloudcfg-cli --version / bare QCoreApplication: {ratio:.2f} (goal <= 1.3)")


if __name__ == "__main__":
    main()
