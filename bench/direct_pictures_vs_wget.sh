#!/usr/bin/env bash
# Times a whole job of direct picture addresses: lansong-cli against wget, on the same loopback
# server (a private nginx on 127.0.0.1 serving 1,000 pictures of 20 KB).
#
# How to run (from anywhere; installs nginx-light and wget with apt-get when they are missing):
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/direct_pictures_vs_wget.sh
# Settings (environment):
#   ROUNDS=5          rounds; each round runs every tool once, in an order that turns per round
#   PICTURES=1000     pictures in the list
#   PICTURE_BYTES=20480
#   LANSONG_CLI=...   the binary; default build/release/bin/lansong-cli under the repo root
#   KEEP_TEMP=1       keep the temp folder (pictures, nginx config and logs) for a look afterwards
#
# Ratio below 1 means lansong-cli is faster than that wget. Lines are fetched one after another by
# both; "wget" reuses its connection, "wget-nka" (--no-http-keep-alive) opens one per picture.
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
rounds="${ROUNDS:-5}"
count="${PICTURES:-1000}"
picture_bytes="${PICTURE_BYTES:-20480}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"

die() {
    echo "direct_pictures_vs_wget: $*" >&2
    exit 1
}

[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
[[ "$count" =~ ^[1-9][0-9]*$ && "$count" -le 9999 ]] || die "PICTURES must be 1..9999"
[ -x "$cli" ] || die "no lansong-cli at $cli (build it, or set LANSONG_CLI)"

# Everything goes to 127.0.0.1: no proxy may step in for either tool.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

install_missing() {
    local missing=()
    command -v wget >/dev/null || missing+=(wget)
    command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || missing+=(nginx-light)
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "direct_pictures_vs_wget: installing ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    # The package's own service must not start: this script runs its own nginx.
    local policy_added=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
        $sudo chmod 755 /usr/sbin/policy-rc.d
        policy_added=1
    fi
    local rc=0
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || rc=$?
    [ -n "$policy_added" ] && $sudo rm -f /usr/sbin/policy-rc.d
    return "$rc"
}
install_missing
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-bench.XXXXXX")"
nginx_pid=""
cleanup() {
    if [ -n "$nginx_pid" ]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    fi
    if [ -n "${KEEP_TEMP:-}" ]; then
        echo "direct_pictures_vs_wget: kept $tmp" >&2
    else
        rm -rf "$tmp"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# nginx's workers drop root, so they must be able to read the pictures.
chmod 755 "$tmp"
pictures="$tmp/pictures"
mkdir -p "$pictures" "$tmp/nginx" "$tmp/runs"

# --- pictures: p0001.jpg ... of random bytes ------------------------------------------------
head -c $((count * picture_bytes)) /dev/urandom |
    split -b "$picture_bytes" --numeric-suffixes=1 -a 4 --additional-suffix=.jpg - "$pictures/p"
chmod 644 "$pictures"/*.jpg
# The pictures of a folder tree, concatenated in the order of their file names.
content_sum() {
    find "$1" -type f -printf '%f\t%p\n' | LC_ALL=C sort -t$'\t' -k1,1 | cut -f2 |
        xargs -d '\n' cat | md5sum | cut -d' ' -f1
}
expected_sum="$(content_sum "$pictures")"

# --- nginx on a free port --------------------------------------------------------------------
start_nginx() {
    local port="$1" conf="$tmp/nginx/nginx.conf"
    cat >"$conf" <<EOF
daemon off;
worker_processes 1;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $tmp/nginx/body;
    proxy_temp_path $tmp/nginx/proxy;
    fastcgi_temp_path $tmp/nginx/fastcgi;
    uwsgi_temp_path $tmp/nginx/uwsgi;
    scgi_temp_path $tmp/nginx/scgi;
    types { image/jpeg jpg; }
    default_type application/octet-stream;
    sendfile on;
    keepalive_timeout 65s;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:$port;
        root $pictures;
    }
}
EOF
    : >"$tmp/nginx/error.log"
    "$nginx_bin" -p "$tmp/nginx" -e "$tmp/nginx/error.log" -c "$conf" &
    nginx_pid=$!
    local i
    for i in $(seq 100); do
        if ! kill -0 "$nginx_pid" 2>/dev/null; then
            wait "$nginx_pid" 2>/dev/null || true
            nginx_pid=""
            return 1
        fi
        if wget -q -O /dev/null "http://127.0.0.1:$port/p0001.jpg" 2>/dev/null; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

port=""
for _ in $(seq 20); do
    candidate=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    if start_nginx "$candidate"; then
        port="$candidate"
        break
    fi
    if [ -n "$nginx_pid" ]; then # running but not answering: not a busy port
        cat "$tmp/nginx/error.log" >&2
        die "nginx started but does not serve the pictures"
    fi
done
[ -n "$port" ] || {
    cat "$tmp/nginx/error.log" >&2
    die "could not start nginx on a free port"
}

list="$tmp/list.txt"
for i in $(seq -f '%04g' 1 "$count"); do
    echo "http://127.0.0.1:$port/p$i.jpg"
done >"$list"

# --- the runs --------------------------------------------------------------------------------
tools=(lansong-cli wget wget-nka)

run_tool() {
    local tool="$1" out="$2"
    case "$tool" in
        lansong-cli) "$cli" -q -o "$out" -i "$list" ;;
        wget) wget -q -i "$list" -P "$out" ;;
        wget-nka) wget -q --no-http-keep-alive -i "$list" -P "$out" ;;
    esac
}

# Every picture once, whole and byte for byte, and nothing else.
check_output() {
    local tool="$1" out="$2"
    local files wrong sum
    files="$(find "$out" -type f | wc -l)"
    [ "$files" -eq "$count" ] || die "$tool saved $files files, not $count (in $out)"
    wrong="$(find "$out" -type f ! -size "${picture_bytes}c" | head -3)"
    [ -z "$wrong" ] || die "$tool saved files of the wrong size: $wrong"
    sum="$(content_sum "$out")"
    [ "$sum" = "$expected_sum" ] || die "$tool saved pictures that differ from the served ones"
}

# Wall seconds decide; the CPU seconds (user + system, of the tool alone) say how much of the
# difference is work rather than waiting, which matters on a busy machine.
declare -A seconds cpu
TIMEFORMAT='%3R %3U %3S'
echo "direct_pictures_vs_wget: $count pictures of $picture_bytes bytes, $rounds rounds," \
    "nginx on 127.0.0.1:$port" >&2
for ((r = 1; r <= rounds; r++)); do
    for ((k = 0; k < ${#tools[@]}; k++)); do
        tool="${tools[(k + r - 1) % ${#tools[@]}]}"
        out="$tmp/runs/$tool-$r"
        mkdir "$out"
        rc=0
        { time run_tool "$tool" "$out" >"$out.log" 2>&1; } 2>"$out.time" || rc=$?
        [ "$rc" -eq 0 ] || {
            cat "$out.log" >&2
            die "$tool exited with status $rc in round $r"
        }
        check_output "$tool" "$out"
        read -r wall user system <"$out.time"
        rm -rf "$out" "$out.log" "$out.time"
        seconds[$tool,$r]="$wall"
        cpu[$tool,$r]="$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')"
        echo "  round $r: $tool ${seconds[$tool,$r]} s (cpu ${cpu[$tool,$r]} s)" >&2
    done
done

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.3f", v[(NR + 1) / 2];
              else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# median_of ARRAY TOOL
median_of() {
    local -n table="$1"
    local values=() i
    for ((i = 1; i <= rounds; i++)); do values+=("${table[$2,$i]}"); done
    median "${values[@]}"
}

declare -A med med_cpu
for tool in "${tools[@]}"; do
    med[$tool]="$(median_of seconds "$tool")"
    med_cpu[$tool]="$(median_of cpu "$tool")"
done

printf '\nwall seconds for %d pictures of %d bytes (lines one after another)\n' "$count" \
    "$picture_bytes"
printf '%-12s' "round"
for tool in "${tools[@]}"; do printf ' %12s' "$tool"; done
printf '\n'
for ((r = 1; r <= rounds; r++)); do
    printf '%-12s' "$r"
    for tool in "${tools[@]}"; do printf ' %12s' "${seconds[$tool,$r]}"; done
    printf '\n'
done
printf '%-12s' "median"
for tool in "${tools[@]}"; do printf ' %12s' "${med[$tool]}"; done
printf '\n%-12s' "median cpu"
for tool in "${tools[@]}"; do printf ' %12s' "${med_cpu[$tool]}"; done
printf '\n\n'
for tool in wget wget-nka; do
    awk -v a="${med[lansong-cli]}" -v b="${med[$tool]}" -v t="$tool" \
        'BEGIN { printf "ratio lansong-cli / %-9s %.2f\n", t, (b > 0 ? a / b : 0) }'
done
printf '(median wall seconds; below 1: lansong-cli is faster)\n'
