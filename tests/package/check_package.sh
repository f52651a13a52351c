#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it and checks what a user gets: the programs answer
# --version with the project's version, the desktop entry, the metainfo, the MIME type and the manual pages
# are valid, the package declares the libraries it needs, and cloudcfg-cli finds its report library where the
# package puts it.
# Usage: check_package.sh CPACK BUILD_DIR VERSION [system-xlsxwriter]
#   system-xlsxwriter: the build uses the system's libxlsxwriter, which the package must then depend on.
set -euo pipefail
cpack=$1
build=$2
version=$3
xlsxwriter=${4:-bundled}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack"
    exit 1
}
deb="$work/out/cloudcfg_${version}_amd64.deb"
[[ -f $deb ]] || { ls "$work/out" >&2; fail "no $deb"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
root=$work/root

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
# The .xlsx writer is built in, and its licence goes with it; or the package depends on the system's.
if [[ $xlsxwriter == system-xlsxwriter ]]; then
    [[ $depends == *libxlsxwriter* ]] || fail "Depends lacks libxlsxwriter: $depends"
else
    [[ $depends != *libxlsxwriter* ]] || fail "Depends names libxlsxwriter, which is built in: $depends"
    [[ -f $root/usr/share/doc/cloudcfg/libxlsxwriter-License.txt ]] || fail "no libxlsxwriter-License.txt"
fi

for program in cloudcfg cloudcfg-cli cloudcfg-sim; do
    [[ -x $root/usr/bin/$program ]] || { fail "no /usr/bin/$program"; continue; }
    # No display needed for --version.
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version 2>&1) ||
        fail "$program --version failed: $answer"
    [[ $answer == "$program $version" ]] || fail "$program --version said '$answer'"
done

# The libraries of the report and of the commands that need more than Qt Core lie where the installed
# cloudcfg-cli looks for them; only the report loads Qt GUI.
for name in report serial workbook maps; do
    module=$root/usr/lib/cloudcfg/libcloudcfg-$name.so
    [[ -f $module ]] || fail "no $module"
done
cli=$root/usr/bin/cloudcfg-cli
mkdir -p "$work/home"
trace=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=libs "$cli" --version 2>&1 >/dev/null) ||
    fail "cloudcfg-cli --version failed under LD_DEBUG"
if grep -q 'calling init:' <<<"$trace"; then
    ! grep -q 'calling init: .*libQt6Gui' <<<"$trace" || fail "cloudcfg-cli --version loads Qt GUI"
    ! grep -q 'calling init: .*libcloudcfg-' <<<"$trace" || fail "cloudcfg-cli --version loads a command library"
fi
HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config \
    "$cli" --lang en new "$work/site.cloudv2" >/dev/null 2>&1 || fail "cloudcfg-cli new"
report_log=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=$work/home XDG_DATA_HOME=$work/home/data \
    XDG_CONFIG_HOME=$work/home/config "$cli" --lang en report "$work/site.cloudv2" "$work/site.pdf" 2>&1) ||
    fail "the installed cloudcfg-cli wrote no report: $report_log"
[[ $(head -c 5 "$work/site.pdf" 2>/dev/null) == "%PDF-" ]] || fail "the installed cloudcfg-cli's report is no PDF"
export_log=$(HOME=$work/home XDG_CONFIG_HOME=$work/home/config "$cli" --lang en export "$work/site.cloudv2" \
    "$work/site.xlsx" 2>&1) || fail "the installed cloudcfg-cli wrote no workbook: $export_log"
[[ $(head -c 2 "$work/site.xlsx" 2>/dev/null) == "PK" ]] || fail "the installed cloudcfg-cli's workbook is no .xlsx"

desktop=$root/usr/share/applications/cloudcfg.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=cloudcfg %f' "$desktop" || fail "desktop entry does not pass the file"
grep -qx 'MimeType=application/x-cloudcfg-project;' "$desktop" || fail "desktop entry lacks the MIME type"
[[ -f $root/usr/share/icons/hicolor/scalable/apps/cloudcfg.svg ]] || fail "no icon"

metainfo=$root/usr/share/metainfo/local.cloudcfg.cloudcfg.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names another release"

# The MIME type: the database built from the package's file maps *.cloudv2 to it, without complaint.
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/cloudcfg.xml" "$work/mime/packages/"
mime_log=$(XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>&1) || fail "update-mime-database: $mime_log"
[[ -z $mime_log ]] || fail "update-mime-database: $mime_log"
grep -q 'application/x-cloudcfg-project:\*\.cloudv2' "$work/mime/globs2" || fail "*.cloudv2 is not mapped"

# Manual pages: well-formed, and each describes every option its program's --help names.
for program in cloudcfg cloudcfg-cli cloudcfg-sim; do
    page=$root/usr/share/man/man1/$program.1.gz
    [[ -f $page ]] || { fail "no manual page for $program"; continue; }
    warnings=$(zcat "$page" | groff -k -man -Tutf8 -ww -z 2>&1) || fail "groff on $program.1"
    [[ -z $warnings ]] || fail "$program.1: $warnings"
    text=$(zcat "$page" | sed 's/\\-/-/g')
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --help 2>&1 || true)
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        [[ $text == *"$option"* ]] || fail "$program.1 does not describe $option"
    done
done

# cloudcfg-cli's commands, as its help lists them: each command's --help against the same page.
page_text=$(zcat "$root/usr/share/man/man1/cloudcfg-cli.1.gz" | sed 's/\\-/-/g')
commands=$(env -u DISPLAY -u WAYLAND_DISPLAY "$cli" --help | sed -n '/^Commands:/,/^$/p' | grep -oE '^  [a-z][a-z-]*')
[[ -n $commands ]] || fail "cloudcfg-cli --help lists no commands"
for command in $commands; do
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME=$work/home "$cli" "$command" --help 2>&1) ||
        fail "cloudcfg-cli $command --help failed: $help"
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        [[ $page_text == *"$option"* ]] || fail "cloudcfg-cli.1 does not describe $option of $command"
    done
done

((failures == 0)) || { echo "$failures problem(s)" >&2; exit 1; }
echo "package cloudcfg_${version}_amd64.deb: all checks passed"
