#!/bin/sh
# Whole-process times of the variable workbook with 128 variables: cloudcfg-cli import-variables against
# openpyxl reading the same workbook, and cloudcfg-cli export-variables against openpyxl writing the same rows.
# Prints both ratios (openpyxl's median over cloudcfg's). Goals: import at least 5 times faster, export at
# least 10 times. Run it on a release build.
# Usage: bench/variables_bench.sh [BIN_DIR] [RUNS]    (BIN_DIR defaults to build/bin; RUNS to 20)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin_dir=${1:-$here/../build/bin}
runs=${2:-20}
python=/usr/bin/python3
cli=$bin_dir/cloudcfg-cli
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs a command RUNS times (after one warm-up run); prints mean, median and best wall time in milliseconds
# and leaves the median in $out/median.
time_runs() {
    label=$1
    shift
    "$@" >/dev/null 2>&1
    : >"$out/times"
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        echo $(((end - start) / 1000)) >>"$out/times"
        i=$((i + 1))
    done
    sort -n "$out/times" | awk -v label="$label" -v medianfile="$out/median" '
        { t[NR] = $1; sum += $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-30s mean %8.2f ms   median %8.2f ms   best %8.2f ms   (%d runs)\n",
                   label, sum / NR / 1000, median / 1000, t[1] / 1000, NR
            print median > medianfile
        }'
}

ratio() {
    awk -v a="$1" -v b="$2" -v label="$3" -v goal="$4" \
        'BEGIN { printf "%s: openpyxl / cloudcfg = %.1f (goal >= %s)\n", label, a / b, goal }'
}

"$bin_dir/variables_project" "$out/project.cloudv2"
"$cli" export-variables "$out/project.cloudv2" "$out/variables.xlsx" 2>/dev/null
"$cli" export-variables "$out/project.cloudv2" "$out/variables.csv" 2>/dev/null
"$python" "$here/variables_openpyxl.py" write "$out/variables.csv" "$out/openpyxl.xlsx"
# Both writers must give the same cells, and the import must take the table back unchanged.
reader="$here/../tests/export/read_workbook.py"
if [ "$("$python" "$reader" "$out/variables.xlsx")" != "$("$python" "$reader" "$out/openpyxl.xlsx")" ]; then
    echo "the two workbooks differ" >&2
    exit 1
fi
cp "$out/project.cloudv2" "$out/work.cloudv2"
"$cli" import-variables "$out/work.cloudv2" "$out/openpyxl.xlsx" 2>/dev/null
if ! cmp -s "$out/project.cloudv2" "$out/work.cloudv2"; then
    echo "the import changed the table" >&2
    exit 1
fi

echo "128 variables, whole process, wall time:"
time_runs "import: cloudcfg-cli" "$cli" import-variables "$out/work.cloudv2" "$out/variables.xlsx"
import_cloudcfg=$(cat "$out/median")
time_runs "import: openpyxl read" "$python" "$here/variables_openpyxl.py" read "$out/variables.xlsx"
import_openpyxl=$(cat "$out/median")
time_runs "export: cloudcfg-cli" "$cli" export-variables "$out/project.cloudv2" "$out/cloudcfg-out.xlsx"
export_cloudcfg=$(cat "$out/median")
time_runs "export: openpyxl write" "$python" "$here/variables_openpyxl.py" write "$out/variables.csv" \
    "$out/openpyxl-out.xlsx"
export_openpyxl=$(cat "$out/median")
ratio "$import_openpyxl" "$import_cloudcfg" "import (.xlsx, 128 rows)" 5
ratio "$export_openpyxl" "$export_cloudcfg" "export (.xlsx, 128 rows)" 10
