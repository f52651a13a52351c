#!/bin/sh
# Whole-process time to export 128 variables: cloudcfg's writer (export_bench) beside the same sheet
# written by openpyxl (export_openpyxl.py). Both workbooks are read back with openpyxl and must agree.
# Usage: bench/export_bench.sh [BIN_DIR] [RUNS]    (BIN_DIR defaults to build/bin; RUNS to 20)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin_dir=${1:-$here/../build/bin}
runs=${2:-20}
python=/usr/bin/python3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs a command RUNS times and prints mean, median and best wall time in milliseconds.
time_runs() {
    label=$1
    shift
    : >"$out/times"
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        echo $(((end - start) / 1000)) >>"$out/times"
        i=$((i + 1))
    done
    sort -n "$out/times" | awk -v label="$label" '
        { t[NR] = $1; sum += $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-22s mean %8.2f ms   median %8.2f ms   best %8.2f ms   (%d runs)\n",
                   label, sum / NR / 1000, median / 1000, t[1] / 1000, NR
        }'
}

"$bin_dir/export_bench" "$out/cloudcfg.xlsx"
"$python" "$here/export_openpyxl.py" "$out/openpyxl.xlsx"
reader="$here/../testsupport/read_workbook.py"
if [ "$("$python" "$reader" "$out/cloudcfg.xlsx")" != "$("$python" "$reader" "$out/openpyxl.xlsx")" ]; then
    echo "the two workbooks differ" >&2
    exit 1
fi
echo "128 variables, whole process, wall time:"
time_runs "cloudcfg (libxlsxwriter)" "$bin_dir/export_bench" "$out/cloudcfg.xlsx"
time_runs "openpyxl" "$python" "$here/export_openpyxl.py" "$out/openpyxl.xlsx"
