#!/usr/bin/env bash
# Makes the Debian package of a build folder, unpacks it into a throwaway root and tries it as a
# user would: the programs run, man shows both pages, the desktop entry and its AppStream
# metainfo are valid and the icon is in the theme at every size up to 256 pixels, bash completes
# lansong-cli's options, the copyright, changelog and documents are there, the browsers find the
# host, and lintian finds no error.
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
    for size in 16 22 24 32 48 64 128 256; do
        icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/lansong.png
        file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "no $size pixel icon"
    done
    [ -s "$root/usr/share/icons/hicolor/scalable/apps/lansong.svg" ] || fail "no scalable icon"
    metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
    [ "$(wc -l <<<"$metainfo")" = 1 ] && [ -n "$metainfo" ] || fail "not one metainfo file: $metainfo"
    validation=$(appstreamcli validate --no-color "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $validation"
    grep -q '<launchable type="desktop-id">lansong.desktop</launchable>' "$metainfo" ||
        fail "the metainfo does not launch lansong.desktop"
    # The window starts from the package's place and draws itself.
    if ! QT_QPA_PLATFORM=offscreen HOME=$work XDG_DATA_HOME=$work/data \
        "$bin/lansong" --screenshot "$work/window.png" 2>"$work/lansong.err"; then
        cat "$work/lansong.err" >&2
        fail "lansong --screenshot"
    fi
    file -b "$work/window.png" | grep -q "^PNG image data" || fail "lansong drew no window"
fi

for document in README.md copyright changelog.gz docs/window.png; do
    [ -s "$root/usr/share/doc/lansong/$document" ] || fail "no $document in the doc folder"
done
doc=$root/usr/share/doc/lansong
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's format"
grep -q '^License: Expat$' "$doc/copyright" || fail "the copyright names no MIT (Expat) licence"
zcat "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's version is not $version"

# Bash completes the options and names the folders after --save.
completion=$root/usr/share/bash-completion/completions/lansong-cli
[ -s "$completion" ] || fail "no bash completion for lansong-cli"
mkdir -p "$work/complete/shop" && : >"$work/complete/list.txt"
completed=$(cd "$work/complete" && bash -c '
    source "$1"
    complete_line() { COMP_LINE=$1 COMP_POINT=${#1}; _lansong_cli lansong-cli; echo "${COMPREPLY[*]}"; }
    complete_line "lansong-cli --no-s"
    complete_line "lansong-cli -o "' bash "$completion") || fail "the completion fails"
[ "$completed" = "$(printf '%s\n' '--no-sorted --no-strip-links' 'shop')" ] ||
    fail "the completion gives: $completed"

# The browsers find the host: Chromium, Chrome and Edge in their folders of /etc, Firefox in
# /usr/lib/mozilla, each a link to a registration that names the packaged host and the extension.
for link in etc/chromium/native-messaging-hosts etc/opt/chrome/native-messaging-hosts \
    etc/opt/edge/native-messaging-hosts usr/lib/mozilla/native-messaging-hosts; do
    place=$root/$link/lansong.collector.json
    [ -L "$place" ] || fail "no link $link/lansong.collector.json"
    target=$(readlink "$place")
    case $target in /*) registration=$root$target ;; *) registration=$(dirname "$place")/$target ;; esac
    [ -f "$registration" ] || fail "$link/lansong.collector.json leads nowhere ($target)"
    grep -q '"path": "/usr/libexec/lansong/lansong-native-host"' "$registration" ||
        fail "$link/lansong.collector.json names another host"
    grep -Eq '"allowed_(origins|extensions)": \["(chrome-extension://[a-p]{32}/|[^"]+@[^"]+)"\]' \
        "$registration" || fail "$link/lansong.collector.json lets in more than the extension"
done
[ -x "$root/usr/libexec/lansong/lansong-native-host" ] || fail "no lansong-native-host"
[ -s "$root/usr/share/lansong/browser-extension/manifest.json" ] || fail "no browser extension"
mkdir "$work/xpi"
(cd "$work/xpi" && cmake -E tar xf "$root/usr/share/lansong/lansong-browser-extension.xpi") ||
    fail "the .xpi does not unpack"
diff -r "$work/xpi" "$root/usr/share/lansong/browser-extension" >&2 ||
    fail "the .xpi is not the extension's folder"

# lintian finds neither an error nor a warning, and the programs are linked to bind at their
# start (fortified functions come with an optimised build, such as make package's).
if command -v lintian >/dev/null; then
    lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
    if grep -Eq '^(E|W): |hardening-no-bindnow|hardening-no-relro' "$work/lintian.txt"; then
        cat "$work/lintian.txt" >&2
        fail "lintian reports errors or warnings"
    fi
fi

echo "deb_package_test: $(basename "$deb") installs and works"
