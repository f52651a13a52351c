#!/usr/bin/env bash
# Every text of the program has its English translation: the .ts in the repository has no unfinished or
# untranslated entry, and brought up to date with the sources it still has none (a text added without its
# translation fails).
# Usage: check_translations.sh LUPDATE LRELEASE SOURCES_LIST_FILE TS_FILE...
set -euo pipefail
lupdate=$1
lrelease=$2
sources=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

unfinished() { # prints how many entries of $1 lrelease finds unfinished or untranslated
    local report unfinished untranslated
    report=$("$lrelease" "$1" -qm "$work/out.qm" 2>&1)
    unfinished=$(grep -oE '[0-9]+ unfinished' <<<"$report" | grep -oE '[0-9]+') || { echo "$report" >&2; echo unknown; return; }
    untranslated=$(grep -oE 'Ignored [0-9]+ untranslated' <<<"$report" | grep -oE '[0-9]+' || echo 0)
    echo $((unfinished + untranslated))
}

for ts in "$@"; do
    name=$(basename "$ts")
    count=$(unfinished "$ts")
    [[ $count == 0 ]] || { echo "FAIL: $name has $count unfinished entries" >&2; failures=$((failures + 1)); }
    # A translation into a language other than Chinese holds no Chinese text (a source copied unchanged).
    if [[ $name != *_zh* ]]; then
        chinese=$(perl -CSD -0ne 'while (/<translation>([^<]*)</g) { my $t = $1; print "$t\n" if $t =~ /[\p{Han}\x{3000}-\x{303F}\x{FF00}-\x{FFEF}]/ }' "$ts")
        [[ -z $chinese ]] || { echo "FAIL: $name has translations in Chinese:" >&2; echo "$chinese" >&2; failures=$((failures + 1)); }
    fi
    cp "$ts" "$work/$name"
    "$lupdate" -no-obsolete -locations none "@$sources" -ts "$work/$name" >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log" >&2; exit 1; }
    count=$(unfinished "$work/$name")
    if [[ $count != 0 ]]; then
        echo "FAIL: $count text(s) of the sources have no translation in $name; run" >&2
        echo "  cmake --build BUILD --target update_translations   and translate them" >&2
        diff "$ts" "$work/$name" >&2 || true
        failures=$((failures + 1))
    fi
done
((failures == 0)) || exit 1
echo "translations complete: $*"
