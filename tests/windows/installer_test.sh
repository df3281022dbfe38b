#!/usr/bin/env bash
# The installer under wine: a silent install puts both programs, the Start menu entries and the
# uninstaller in place, the installed lansong-cli.exe answers --version, and a silent uninstall
# takes the programs and the entries away again.
#   installer_test.sh SETUP.exe WINE-GUI-RUN VERSION
set -euo pipefail
setup=$1 run=$2 version=$3
prefix="${LANSONG_WINE_GUI_DIR:-$(cd "$(dirname "$run")/.." && pwd)/build/wine-gui}/prefix"
target='C:\lansong-installer-test'
installed="$prefix/drive_c/lansong-installer-test"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/岚松采集器"
fail() { echo "installer_test: $*" >&2; exit 1; }

"$run" "$setup" /S "/D=$target"
for file in lansong.exe lansong-cli.exe uninstall.exe; do
    [ -f "$installed/$file" ] || fail "$file was not installed"
done
[ -f "$menu/岚松采集器.lnk" ] || fail "no Start menu entry for the window"
[ -f "$menu/卸载岚松采集器.lnk" ] || fail "no Start menu entry for the uninstaller"

answer=$("$run" "$target\\lansong-cli.exe" --version | tr -d '\r')
[ "$answer" = "lansong-cli $version" ] || fail "the installed lansong-cli.exe said: $answer"

# _?= keeps the uninstaller in place, so that it has finished when it returns.
"$run" "$target\\uninstall.exe" /S "_?=$target"
for file in lansong.exe lansong-cli.exe; do
    [ ! -e "$installed/$file" ] || fail "$file is still there after the uninstall"
done
[ ! -e "$menu" ] || fail "the Start menu entries are still there after the uninstall"
rm -rf "$installed"
echo "installer_test: installed, answered \"$answer\", uninstalled"
