#!/usr/bin/env bash
# Whole jobs of direct picture addresses on one loopback server (a private nginx on 127.0.0.1):
#
# wget   PICTURES pictures of PICTURE_BYTES, one at a time: lansong-cli --parallel 1 against
#        wget (keeping its connection) and wget --no-http-keep-alive (one per picture)
# curl   the same pictures at once: lansong-cli at its default against curl -Z --fail
#        --parallel-max 16 (goal: within 1.5x)
# many   MANY pictures of MANY_BYTES at once: lansong-cli at its default against curl -Z
#        (goal: within 1.2x), and lansong-cli on the first tenth of them, for how time grows
#        with the lines (goal: 10,000 lines within 12x the time of 1,000)
#
# Every run's exit status and every file it saved are checked (count, sizes, bytes): when a run
# got anything wrong, the script says what and stops before printing any ratio (exit 1). It
# exits 1 too when a goal it prints is missed.
#
# How to run (from anywhere; installs nginx-light and wget with apt-get when they are missing):
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/direct_pictures_vs_wget.sh
# Settings (environment):
#   ROUNDS=5          rounds; each round runs every tool of a case once, in an order that turns
#   PICTURES=1000     pictures of the wget and curl cases
#   PICTURE_BYTES=20480
#   MANY=10000        pictures of the many case
#   MANY_BYTES=1024
#   CASES="wget curl many"
#   BENCH_SHORT=1     one round, 200 and 2,000 pictures: a quick look
#   LANSONG_CLI=...   the binary; default build/release/bin/lansong-cli under the repo root
#   KEEP_TEMP=1       keep the temp folder (pictures, nginx config and logs) for a look afterwards
#
# Ratio below 1 means lansong-cli is faster.
set -euo pipefail

bench_name=direct_pictures_vs_wget
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
if [ -n "${BENCH_SHORT:-}" ]; then
    rounds="${ROUNDS:-1}"
    count="${PICTURES:-200}"
    many="${MANY:-2000}"
else
    rounds="${ROUNDS:-5}"
    count="${PICTURES:-1000}"
    many="${MANY:-10000}"
fi
picture_bytes="${PICTURE_BYTES:-20480}"
many_bytes="${MANY_BYTES:-1024}"
cases="${CASES:-wget curl many}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"

die() {
    echo "direct_pictures_vs_wget: $*" >&2
    exit 1
}

[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || die "ROUNDS must be a positive number, not '$rounds'"
[[ "$count" =~ ^[1-9][0-9]*$ && "$count" -le 99999 ]] || die "PICTURES must be 1..99999"
[[ "$many" =~ ^[1-9][0-9]*$ && "$many" -le 99999 && "$many" -ge 10 ]] || die "MANY must be 10..99999"
[ -x "$cli" ] || die "no lansong-cli at $cli (build it, or set LANSONG_CLI)"
command -v curl >/dev/null || die "curl is needed"

# Everything goes to 127.0.0.1: no proxy may step in for either tool.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

if ! command -v wget >/dev/null; then
    echo "direct_pictures_vs_wget: installing wget" >&2
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends wget
fi
ensure_nginx || die "could not install nginx-light"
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
site="$tmp/site"
mkdir -p "$site/a" "$site/b" "$tmp/nginx" "$tmp/runs"

# --- pictures: a/p00001.jpg ... and b/p00001.jpg ... of random bytes ---------------------------
# make_pictures FOLDER COUNT BYTES
make_pictures() {
    head -c $(($2 * $3)) /dev/urandom |
        split -b "$3" --numeric-suffixes=1 -a 5 --additional-suffix=.jpg - "$1/p"
    chmod 755 "$1"
    chmod 644 "$1"/*.jpg
}
make_pictures "$site/a" "$count" "$picture_bytes"
[[ " $cases " == *" many "* ]] && make_pictures "$site/b" "$many" "$many_bytes"

# The pictures of a folder tree, concatenated in the order of their file names.
content_sum() {
    find "$1" -type f ! -name .lansong-job -printf '%f\t%p\n' | LC_ALL=C sort -t$'\t' -k1,1 | cut -f2 |
        xargs -d '\n' cat | md5sum | cut -d' ' -f1
}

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
        root $site;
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
        if wget -q -O /dev/null "http://127.0.0.1:$port/a/p00001.jpg" 2>/dev/null; then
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

# list FOLDER COUNT: the addresses of the first COUNT pictures of FOLDER
make_list() {
    seq -f "http://127.0.0.1:$port/$1/p%05g.jpg" 1 "$2"
}
# curl's config for a list: each picture to the output folder $OUT under its own name.
make_curl_config() {
    sed 's#.*/\(p[0-9]*\.jpg\)$#url = "&"\noutput = "OUT/\1"#' "$1"
}

# A reference folder per picture set: what a run must leave, for the sums.
# set_up NAME FOLDER COUNT BYTES
declare -A set_count set_bytes set_sum set_list set_curl
set_up() {
    local name="$1" folder="$2" n="$3" bytes="$4"
    mkdir -p "$tmp/ref-$name"
    seq -f "$site/$folder/p%05g.jpg" 1 "$n" | xargs ln -s -t "$tmp/ref-$name"
    set_count[$name]="$n"
    set_bytes[$name]="$bytes"
    set_sum[$name]="$(content_sum_links "$tmp/ref-$name")"
    set_list[$name]="$tmp/list-$name.txt"
    make_list "$folder" "$n" >"${set_list[$name]}"
    set_curl[$name]="$tmp/curl-$name.txt"
    make_curl_config "${set_list[$name]}" >"${set_curl[$name]}"
}
content_sum_links() {
    find -L "$1" -type f -printf '%f\t%p\n' | LC_ALL=C sort -t$'\t' -k1,1 | cut -f2 |
        xargs -d '\n' cat | md5sum | cut -d' ' -f1
}

# --- the runs --------------------------------------------------------------------------------
# run_tool TOOL SET OUT
run_tool() {
    local tool="$1" set="$2" out="$3" list="${set_list[$2]}"
    case "$tool" in
        lansong-cli-1) "$cli" -q --parallel 1 -o "$out" -i "$list" ;;
        lansong-cli) "$cli" -q -o "$out" -i "$list" ;;
        wget) wget -q -i "$list" -P "$out" ;;
        wget-nka) wget -q --no-http-keep-alive -i "$list" -P "$out" ;;
        curl-Z)
            sed "s#OUT/#$out/#" "${set_curl[$set]}" >"$out.curl"
            curl -s -S --fail -Z --parallel-max 16 -K "$out.curl"
            ;;
    esac
}

# Every picture once, whole and byte for byte, and nothing else.
check_output() {
    local tool="$1" set="$2" out="$3"
    local files wrong sum
    # lansong-cli's job record (.lansong-job) is no picture.
    files="$(find "$out" -type f ! -name .lansong-job | wc -l)"
    [ "$files" -eq "${set_count[$set]}" ] || die "$tool saved $files files, not ${set_count[$set]} (in $out)"
    wrong="$(find "$out" -type f ! -name .lansong-job ! -size "${set_bytes[$set]}c" | head -3)"
    [ -z "$wrong" ] || die "$tool saved files of the wrong size: $wrong"
    sum="$(content_sum "$out")"
    [ "$sum" = "${set_sum[$set]}" ] || die "$tool saved pictures that differ from the served ones"
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.3f", v[(NR + 1) / 2];
              else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Wall seconds decide; the CPU seconds (user + system, of the tool alone) say how much of the
# difference is work rather than waiting, which matters on a busy machine.
TIMEFORMAT='%3R %3U %3S'
declare -A med med_cpu
# run_case CASE RUN... where a RUN is TOOL:SET; prints each round and the medians.
run_case() {
    local name="$1"
    shift
    local runs=("$@") r k run tool set out rc
    declare -A seconds=() cpu=()
    echo "direct_pictures_vs_wget: case $name, $rounds rounds, nginx on 127.0.0.1:$port" >&2
    for ((r = 1; r <= rounds; r++)); do
        for ((k = 0; k < ${#runs[@]}; k++)); do
            run="${runs[(k + r - 1) % ${#runs[@]}]}"
            tool="${run%%:*}"
            set="${run#*:}"
            out="$tmp/runs/$name-$tool-$set-$r"
            mkdir "$out"
            rc=0
            { time run_tool "$tool" "$set" "$out" >"$out.log" 2>&1; } 2>"$out.time" || rc=$?
            [ "$rc" -eq 0 ] || {
                cat "$out.log" >&2
                die "$tool exited with status $rc in round $r of case $name"
            }
            check_output "$tool" "$set" "$out"
            read -r wall user system <"$out.time"
            rm -rf "$out" "$out.log" "$out.time" "$out.curl"
            seconds[$run,$r]="$wall"
            cpu[$run,$r]="$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')"
            echo "  round $r: $run ${seconds[$run,$r]} s (cpu ${cpu[$run,$r]} s)" >&2
        done
    done
    printf '\ncase %s: wall seconds per round\n%-8s' "$name" "round"
    for run in "${runs[@]}"; do printf ' %18s' "$run"; done
    printf '\n'
    for ((r = 1; r <= rounds; r++)); do
        printf '%-8s' "$r"
        for run in "${runs[@]}"; do printf ' %18s' "${seconds[$run,$r]}"; done
        printf '\n'
    done
    local values=() cpus=()
    for run in "${runs[@]}"; do
        values=() cpus=()
        for ((r = 1; r <= rounds; r++)); do
            values+=("${seconds[$run,$r]}")
            cpus+=("${cpu[$run,$r]}")
        done
        med[$run]="$(median "${values[@]}")"
        med_cpu[$run]="$(median "${cpus[@]}")"
    done
    printf '%-8s' "median"
    for run in "${runs[@]}"; do printf ' %18s' "${med[$run]}"; done
    printf '\n%-8s' "cpu"
    for run in "${runs[@]}"; do printf ' %18s' "${med_cpu[$run]}"; done
    printf '\n'
}

# medians_ratio LABEL A B: the medians' ratio A / B, wall and cpu ("none" from a zero); sets
# `wall_ratio`.
medians_ratio() {
    wall_ratio="$(ratio "${med[$2]}" "${med[$3]}")"
    local cpu_ratio
    cpu_ratio="$(ratio "${med_cpu[$2]}" "${med_cpu[$3]}")"
    printf 'ratio %-34s %6s  (cpu %6s)\n' "$1" "${wall_ratio:-none}" "${cpu_ratio:-none}"
}

set_up pictures a "$count" "$picture_bytes"
if [[ " $cases " == *" wget "* ]]; then
    run_case wget lansong-cli-1:pictures wget:pictures wget-nka:pictures
    medians_ratio "lansong-cli --parallel 1 / wget" lansong-cli-1:pictures wget:pictures
    medians_ratio "lansong-cli --parallel 1 / wget-nka" lansong-cli-1:pictures wget-nka:pictures
fi
if [[ " $cases " == *" curl "* ]]; then
    run_case curl lansong-cli:pictures curl-Z:pictures
    medians_ratio "lansong-cli / curl -Z" lansong-cli:pictures curl-Z:pictures
    goal "$count pictures: time / curl -Z" "$wall_ratio" 1.5
fi
if [[ " $cases " == *" many "* ]]; then
    set_up many b "$many" "$many_bytes"
    set_up tenth b $((many / 10)) "$many_bytes"
    run_case many lansong-cli:many curl-Z:many lansong-cli:tenth curl-Z:tenth
    medians_ratio "lansong-cli / curl -Z, $many lines" lansong-cli:many curl-Z:many
    goal "$many lines of $many_bytes bytes: time / curl -Z" "$wall_ratio" 1.2
    medians_ratio "lansong-cli $many / $((many / 10)) lines" lansong-cli:many lansong-cli:tenth
    goal "$many lines / $((many / 10)) lines: time" "$wall_ratio" 12
    medians_ratio "curl -Z $many / $((many / 10)) lines" curl-Z:many curl-Z:tenth
fi
printf '(median seconds; below 1: the first is faster)\n'
goals_end
