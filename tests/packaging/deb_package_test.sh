#!/usr/bin/env bash
# Makes the Debian package of a build folder, unpacks it into a throwaway root and tries it as a
# user would: the programs run, man shows both pages, the desktop entry is valid and its icon is
# in the theme at every size, the documents are there.
#   deb_package_test.sh CPACK BUILD_FOLDER VERSION GUI(ON|OFF)
set -euo pipefail
cpack=$1 build=$2 version=$3 gui=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "deb_package_test: $*" >&2
    exit 1
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi
deb=$work/out/lansong_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"

# The dependencies were read off the programs' libraries.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g' <<<"$depends")
needed=(libc6 libstdc++6 libcurl4)
[ "$gui" = ON ] && needed+=(libqt6widgets6 libqt6network6)
for package in "${needed[@]}"; do
    grep -Fqx "$package" <<<"$names" || fail "Depends has no $package: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin

[ "$("$bin/lansong-cli" --version)" = "lansong-cli $version" ] || fail "lansong-cli --version"

pages=(lansong-cli)
[ "$gui" = ON ] && pages+=(lansong)
for page in "${pages[@]}"; do
    file=$root/usr/share/man/man1/$page.1.gz
    [ -f "$file" ] || fail "no manual page $page"
    MANWIDTH=80 LC_ALL=C.UTF-8 man -l --warnings "$file" >"$work/$page.txt" 2>"$work/man.err" ||
        fail "man -l $page failed"
    if [ -s "$work/man.err" ]; then
        cat "$work/man.err" >&2
        fail "man -l $page complained"
    fi
    grep -q "^NAME" "$work/$page.txt" || fail "the $page page has no NAME"
done
# The page names every option --help names.
for option in $("$bin/lansong-cli" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u); do
    grep -Fq -- "$option" "$work/lansong-cli.txt" || fail "the lansong-cli page lacks $option"
done

if [ "$gui" = ON ]; then
    entry=$root/usr/share/applications/lansong.desktop
    [ -f "$entry" ] || fail "no desktop entry"
    validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $validation"
    [ -z "$validation" ] || fail "desktop-file-validate: $validation"
    grep -qx 'Exec=lansong' "$entry" && [ -x "$bin/lansong" ] || fail "the entry's Exec is not there"
    grep -qx 'Icon=lansong' "$entry" || fail "the entry's Icon is not lansong"
    for size in 16 22 24 32 48; do
        icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/lansong.png
        file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "no $size pixel icon"
    done
    # The window starts from the package's place and draws itself.
    if ! QT_QPA_PLATFORM=offscreen HOME=$work XDG_DATA_HOME=$work/data \
        "$bin/lansong" --screenshot "$work/window.png" 2>"$work/lansong.err"; then
        cat "$work/lansong.err" >&2
        fail "lansong --screenshot"
    fi
    file -b "$work/window.png" | grep -q "^PNG image data" || fail "lansong drew no window"
fi

for document in README.md copyright docs/window.png; do
    [ -s "$root/usr/share/doc/lansong/$document" ] || fail "no $document in the doc folder"
done

echo "deb_package_test: $(basename "$deb") installs and works"
