#!/usr/bin/env bash
# The window against lansong-cli on the same fast job: PICTURES direct picture addresses of
# PICTURE_BYTES on a loopback nginx, run by lansong-cli and by the window (offscreen Qt, through
# window_job_bench: the real window, its model and its jobs, started as its button starts them).
# Goal: the window within 1.2x of lansong-cli's time. The window's run is JOBS jobs in a row;
# its resident memory is printed before the first and after each, for whether it comes back.
#
# Every run's exit status and saved pictures are checked (count and bytes); a run that got
# anything wrong stops the script before any ratio is printed (exit 1). It exits 1 too when the
# goal is missed.
#
# How to run (installs nginx-light and wget with apt-get when they are missing):
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli window_job_bench
#   bench/window_vs_cli.sh
# Settings (environment):
#   ROUNDS=3          rounds, each runs lansong-cli once and the window's first job once
#   PICTURES=2000
#   PICTURE_BYTES=4096
#   JOBS=3            jobs in a row in the window of the memory run
#   BENCH_SHORT=1     one round of 500 pictures: a quick look
#   LANSONG_CLI=..., WINDOW_JOB_BENCH=...   the binaries; default build/release/bin/
#   KEEP_TEMP=1       keep the temp folder
#
# Ratio below 1 means the window is faster.
set -euo pipefail

bench_name=window_vs_cli
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
if [ -n "${BENCH_SHORT:-}" ]; then
    rounds="${ROUNDS:-1}"
    count="${PICTURES:-500}"
else
    rounds="${ROUNDS:-3}"
    count="${PICTURES:-2000}"
fi
picture_bytes="${PICTURE_BYTES:-4096}"
jobs="${JOBS:-3}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
window="${WINDOW_JOB_BENCH:-$repo_root/build/release/bin/window_job_bench}"

die() {
    echo "window_vs_cli: $*" >&2
    exit 1
}

[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
[[ "$count" =~ ^[1-9][0-9]*$ && "$count" -le 99999 ]] || die "PICTURES must be 1..99999"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "JOBS must be a positive number"
[ -x "$cli" ] || die "no lansong-cli at $cli (build it, or set LANSONG_CLI)"
[ -x "$window" ] || die "no window_job_bench at $window (build it, or set WINDOW_JOB_BENCH)"

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

missing=()
command -v wget >/dev/null || missing+=(wget)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || missing+=(nginx-light)
if [ ${#missing[@]} -gt 0 ]; then
    echo "window_vs_cli: installing ${missing[*]}" >&2
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    policy_added=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
        $sudo chmod 755 /usr/sbin/policy-rc.d
        policy_added=1
    fi
    rc=0
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || rc=$?
    [ -n "$policy_added" ] && $sudo rm -f /usr/sbin/policy-rc.d
    [ "$rc" -eq 0 ] || die "could not install ${missing[*]}"
fi
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-window-bench.XXXXXX")"
nginx_pid=""
cleanup() {
    if [ -n "$nginx_pid" ]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
    fi
    if [ -n "${KEEP_TEMP:-}" ]; then
        echo "window_vs_cli: kept $tmp" >&2
    else
        rm -rf "$tmp"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

chmod 755 "$tmp"
site="$tmp/site"
mkdir -p "$site/a" "$tmp/nginx" "$tmp/runs" "$tmp/home"
head -c $((count * picture_bytes)) /dev/urandom |
    split -b "$picture_bytes" --numeric-suffixes=1 -a 5 --additional-suffix=.jpg - "$site/a/p"
chmod 755 "$site" "$site/a"
chmod 644 "$site"/a/*.jpg

content_sum() {
    find "$1" -type f -name 'p*.jpg' -printf '%f\t%p\n' | LC_ALL=C sort -t$'\t' -k1,1 |
        cut -f2 | xargs -d '\n' cat | md5sum | cut -d' ' -f1
}
expected_sum="$(content_sum "$site/a")"

start_nginx() {
    local port="$1" conf="$tmp/nginx/nginx.conf"
    cat >"$conf" <<CONF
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
        root $site;
    }
}
CONF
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
        wget -q -O /dev/null "http://127.0.0.1:$port/a/p00001.jpg" 2>/dev/null && return 0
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
    [ -n "$nginx_pid" ] && die "nginx started but does not serve the pictures"
done
[ -n "$port" ] || die "could not start nginx on a free port"

list="$tmp/list.txt"
seq -f "http://127.0.0.1:$port/a/p%05g.jpg" 1 "$count" >"$list"

# Both programs keep their settings under this home, not the user's.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"

check_folder() { # FOLDER WHAT
    local got
    got="$(find "$1" -type f -name 'p*.jpg' | wc -l)"
    [ "$got" -eq "$count" ] || die "$2 saved $got pictures of $count"
    [ "$(content_sum "$1")" = "$expected_sum" ] || die "$2 saved pictures whose bytes differ"
}

now() { date +%s.%N; }
declare -a cli_times window_times
for round in $(seq "$rounds"); do
    out="$tmp/runs/cli-$round"
    mkdir -p "$out"
    start="$(now)"
    "$cli" -q -o "$out" -i "$list" >/dev/null || die "lansong-cli exited with $?"
    cli_times+=("$(echo "$(now) - $start" | bc -l)")
    check_folder "$out" "lansong-cli (round $round)"

    out="$tmp/runs/window-$round"
    mkdir -p "$out"
    "$window" "$list" "$out" 1 >"$tmp/runs/window-$round.txt" 2>/dev/null || die "the window's job failed"
    window_times+=("$(sed -n 's/^job 1: \([0-9.]*\) s.*/\1/p' "$tmp/runs/window-$round.txt")")
    check_folder "$out/1" "the window (round $round)"
    rm -rf "$tmp/runs/cli-$round" "$out"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cli_median="$(median "${cli_times[@]}")"
window_median="$(median "${window_times[@]}")"

echo "window_vs_cli: $count direct pictures of $picture_bytes bytes, $rounds round(s), medians"
printf '  lansong-cli   %8.3f s\n' "$cli_median"
window_ratio="$(ratio "$window_median" "$cli_median")"
printf '  window        %8.3f s   ratio %s (goal: within 1.2)\n' "$window_median" \
    "${window_ratio:-none}"

# Memory: JOBS jobs in a row in one window.
out="$tmp/runs/memory"
mkdir -p "$out"
"$window" "$list" "$out" "$jobs" >"$tmp/runs/memory.txt" 2>/dev/null || die "the window's jobs failed"
for job in $(seq "$jobs"); do check_folder "$out/$job" "the window (job $job)"; done
echo "  the window over $jobs jobs (wall time, the window thread's cpu, resident memory):"
sed 's/, status.*//; s/^/    /' "$tmp/runs/memory.txt"
goal "the window / lansong-cli: time" "$window_ratio" 1.2
goals_end
