#!/usr/bin/env bash
# lansong-cli's bash completion in a bash of its own, as readline asks it: every long option of
# --help, the browsers and the profiles lansong-cli finds after --cookies-from-browser= (a
# profile whose name holds a space, a folder given as the profile), and job folders after
# --continue, with a throwaway home.
#   completion_test.sh COMPLETION LANSONG_CLI
set -euo pipefail
completion=$1 cli=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "completion_test: $*" >&2
    exit 1
}

home=$work/home
mkdir -p "$home/.config/chromium/Default" "$home/.config/chromium/Profile 1/Network" \
    "$home/.config/chromium/Crashpad" "$home/.mozilla/firefox/abc.default-release" \
    "$home/.mozilla/firefox/empty"
: >"$home/.config/chromium/Default/Cookies"
: >"$home/.config/chromium/Profile 1/Network/Cookies"
: >"$home/.mozilla/firefox/abc.default-release/cookies.sqlite"
cat >"$home/.mozilla/firefox/profiles.ini" <<'INI'
[Profile0]
Name=default-release
IsRelative=1
Path=abc.default-release

[Profile1]
Name=empty
IsRelative=1
Path=empty
INI
mkdir -p "$work/cwd/图片/2014358共淘图3个地址" "$work/cwd/图片/收藏" "$work/cwd/plain" \
    "$work/cwd/profiles/mine"
: >"$work/cwd/图片/2014358共淘图3个地址/.lansong-job"

# What --list-browsers finds in that home.
listed=$(cd "$work/cwd" && env -u XDG_CONFIG_HOME HOME="$home" "$cli" --list-browsers)
expected=$(printf '%s\n' firefox firefox:default-release chromium chromium:Default \
    'chromium:Profile 1' chrome edge)
[ "$listed" = "$expected" ] || fail "--list-browsers gives: $listed"

# The completion of LINE (the cursor at its end), one word a line.
complete_line() {
    (cd "$work/cwd" && env -u XDG_CONFIG_HOME HOME="$home" bash --norc --noprofile -c '
        source "$1"
        COMP_LINE=$3 COMP_POINT=${#3}
        read -ra COMP_WORDS <<<"$3"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        [[ $3 == *" " ]] && COMP_CWORD=${#COMP_WORDS[@]}
        _lansong_cli "$2" "${COMP_WORDS[COMP_CWORD]-}" "${COMP_WORDS[COMP_CWORD-1]-}"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$completion" "$cli" "$1")
}

expect() {
    local line=$1 got
    shift
    got=$(complete_line "$line")
    [ "$got" = "$(printf '%s\n' "$@")" ] || fail "'$line' completes to: $(tr '\n' '|' <<<"$got")"
}

# Every long option --help names, and none it does not.
offered=$(complete_line "lansong-cli --" | sed 's/=$//' | sort)
helped=$("$cli" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u)
[ "$offered" = "$helped" ] || fail "the long options offered differ from --help's:
$(diff <(echo "$offered") <(echo "$helped") || true)"

expect "lansong-cli --no-s" --no-sorted --no-strip-links
expect "lansong-cli --cookies-f" --cookies-from-browser=
# After the "=" readline replaces what follows it, after a ":" what follows that.
expect "lansong-cli --cookies-from-browser=" firefox chromium chrome edge
expect "lansong-cli --cookies-from-browser=ch" chromium chrome
expect "lansong-cli --cookies-from-browser=chromium:" Default "Profile 1"
expect "lansong-cli --cookies-from-browser=chromium:P" "Profile 1"
expect "lansong-cli --cookies-from-browser=firefox:" default-release
expect "lansong-cli --cookies-from-browser chromium:" Default "Profile 1"
expect "lansong-cli --cookies-from-browser=chromium:./profiles/" ./profiles/mine
expect "lansong-cli --continue=" 图片
expect "lansong-cli --continue=图片/" 图片/2014358共淘图3个地址
expect "lansong-cli --continue 图片/" 图片/2014358共淘图3个地址
expect "lansong-cli -o pl" plain
expect "lansong-cli --save=pl" plain
expect "lansong-cli --retries " ""

echo "completion_test: every option, browser, profile and job folder is offered"
