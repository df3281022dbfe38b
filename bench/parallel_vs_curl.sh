#!/usr/bin/env bash
# lansong-cli against curl's parallel mode on a loopback site behind a delaying proxy, so every
# request pays a real network's round trip (default 50 ms: 25 ms each way). Every figure is a
# ratio of runs made in turn (A B A B ...) in this one call; medians are printed.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/parallel_vs_curl.sh
#
# Settings (environment): ROUNDS=3, DELAY_MS=25 (each way), PICTURES=200, PICTURE_BYTES=20480,
# ITEMS=20, PARALLEL=16 (lansong-cli --parallel; 16 is its default), CURL_PARALLEL=16,
# LANSONG_CLI=build/release/bin/lansong-cli, PACKAGE_BENCH=build/release/bin/package_bench (or
# build/asan/bin/package_bench), CASES="pictures items zero big package" (which to run).
#
# pictures  PICTURES direct picture lines: lansong-cli --parallel PARALLEL vs curl -Z
#           (goal: within 1.3x)
# items     ITEMS item pages: lansong-cli vs curl -Z on the same, deduplicated, addresses
#           (goal: within 2x)
# zero      1,000 pictures without delay: --parallel 8 and --parallel PARALLEL vs --parallel 1
#           (goal: no slower)
# big       one 64 MB picture: lansong-cli's peak memory, and wget's for scale (goal: < 20 MB)
# package   the combined package over 1,000 items: bytes written per byte of the final file
#           (goal: under 3), from package_bench
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
rounds="${ROUNDS:-3}"
delay="${DELAY_MS:-25}"
pictures="${PICTURES:-200}"
picture_bytes="${PICTURE_BYTES:-20480}"
items="${ITEMS:-20}"
parallel="${PARALLEL:-16}"
curl_parallel="${CURL_PARALLEL:-16}"
cases="${CASES:-pictures items zero big package}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"

[ -x "$cli" ] || { echo "parallel_vs_curl: no lansong-cli at $cli" >&2; exit 1; }
command -v curl >/dev/null || { echo "parallel_vs_curl: curl is needed" >&2; exit 1; }
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-latency.XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start_site SIZE DELAY -> sets public_port, log
start_site() {
    local size="$1" each_way="$2"
    local site_port proxy_port
    site_port="$(free_port)"
    proxy_port="$(free_port)"
    log="$tmp/requests-$site_port.log"
    : >"$log"
    python3 "$script_dir/latency/site.py" "$site_port" "$proxy_port" "$log" "$size" &
    pids+=($!)
    python3 "$script_dir/latency/delay_proxy.py" "$proxy_port" "$site_port" "$each_way" &
    pids+=($!)
    public_port="$proxy_port"
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$proxy_port/p/warm.jpg" && return 0
        sleep 0.1
    done
    echo "parallel_vs_curl: the site did not start" >&2
    exit 1
}

now() { date +%s.%N; }
# run_timed OUT_VAR command...: wall seconds of the command, its output thrown away
run_timed() {
    local var="$1"
    shift
    local start end
    start="$(now)"
    "$@" >/dev/null 2>&1 || true
    end="$(now)"
    printf -v "$var" '%s' "$(echo "$end - $start" | bc -l)"
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

# compare NAME A_LABEL A_CMD B_LABEL B_CMD : A B A B, then the medians and the median ratio
compare() {
    local name="$1" a_label="$2" a_cmd="$3" b_label="$4" b_cmd="$5"
    local as=() bs=() ratios=() ta tb
    for r in $(seq "$rounds"); do
        rm -rf "$tmp/out" && mkdir -p "$tmp/out"
        run_timed ta bash -c "$a_cmd"
        rm -rf "$tmp/out" && mkdir -p "$tmp/out"
        run_timed tb bash -c "$b_cmd"
        as+=("$ta")
        bs+=("$tb")
        ratios+=("$(echo "$ta / $tb" | bc -l)")
    done
    printf '%-10s %-28s %7.2f s   %-28s %7.2f s   ratio %5.2f\n' "$name" "$a_label" \
        "$(median "${as[@]}")" "$b_label" "$(median "${bs[@]}")" "$(median "${ratios[@]}")"
}

has_parallel() { "$cli" --help 2>&1 | grep -q -- '--parallel'; }
par() { has_parallel && echo "--parallel $1" || echo ""; }

echo "round trip $((2 * delay)) ms, $rounds rounds each, ratio = first / second (below 1: first is faster)"

if [[ " $cases " == *" pictures "* ]]; then
    start_site "$picture_bytes" "$delay"
    list="$tmp/pictures.txt"
    : >"$list"
    for i in $(seq "$pictures"); do echo "http://127.0.0.1:$public_port/p/$i.jpg" >>"$list"; done
    awk '{print "url = \"" $0 "\"\noutput = \"" NR ".jpg\""}' "$list" >"$tmp/pictures.curl"
    compare pictures "lansong-cli $(par "$parallel")" \
        "'$cli' -q $(par "$parallel") -o '$tmp/out' -i '$list'" \
        "curl -Z --parallel-max $curl_parallel" \
        "cd '$tmp/out' && curl -s -Z --parallel-max $curl_parallel -K '$tmp/pictures.curl'"
fi

if [[ " $cases " == *" items "* ]]; then
    start_site "$picture_bytes" "$delay"
    list="$tmp/items.txt"
    : >"$list"
    for i in $(seq "$items"); do echo "http://127.0.0.1:$public_port/item/$i.htm?id=$i" >>"$list"; done
    # The addresses one run asks for, each once, are what curl fetches.
    mkdir -p "$tmp/probe"
    "$cli" -q --no-package -o "$tmp/probe" -i "$list" >/dev/null 2>&1 || true
    sort -u "$log" | grep -v '^/p/warm' |
        awk -v b="http://127.0.0.1:$public_port" '{print "url = \"" b $0 "\"\noutput = \"" NR "\""}' \
            >"$tmp/items.curl"
    echo "items      one run asks $(grep -vc '^/p/warm' "$log") requests, $(grep -c '^url' "$tmp/items.curl") distinct"
    compare items "lansong-cli $(par "$parallel")" \
        "'$cli' -q --no-package $(par "$parallel") -o '$tmp/out' -i '$list'" \
        "curl -Z --parallel-max $curl_parallel" \
        "cd '$tmp/out' && curl -s -Z --parallel-max $curl_parallel -K '$tmp/items.curl'"
fi

if [[ " $cases " == *" zero "* ]] && has_parallel; then
    start_site "$picture_bytes" 0
    list="$tmp/zero.txt"
    : >"$list"
    for i in $(seq 1000); do echo "http://127.0.0.1:$public_port/p/$i.jpg" >>"$list"; done
    for n in $(printf '%s\n' 8 "$parallel" | sort -un); do
        compare zero "lansong-cli --parallel $n" \
            "'$cli' -q --parallel $n -o '$tmp/out' -i '$list'" \
            "lansong-cli --parallel 1" \
            "'$cli' -q --parallel 1 -o '$tmp/out' -i '$list'"
    done
fi

if [[ " $cases " == *" big "* ]]; then
    start_site 64M 0
    peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    ours="$(peak "$cli" -q -o "$tmp/out" "http://127.0.0.1:$public_port/p/big.jpg")"
    theirs="$(peak wget -q -O "$tmp/out/wget.jpg" "http://127.0.0.1:$public_port/p/big.jpg")"
    printf 'big        one 64 MB picture: lansong-cli peak %d KB, wget peak %d KB\n' "$ours" "$theirs"
fi

if [[ " $cases " == *" package "* ]]; then
    bench="${PACKAGE_BENCH:-}"
    for candidate in "$repo_root/build/release/bin/package_bench" \
        "$repo_root/build/asan/bin/package_bench"; do
        [ -z "$bench" ] && [ -x "$candidate" ] && bench="$candidate"
    done
    if [ -z "$bench" ]; then
        echo "package    no package_bench (build one with -DLANSONG_BENCH=ON)"
    else
        ratio="$("$bench" --benchmark_filter='combinedPackageOverAJob/records:1000/' 2>/dev/null |
            grep -o 'writtenPerFinal=[0-9.]*' | cut -d= -f2)"
        printf 'package    combined package over 1,000 items: %s bytes written per byte of the final file\n' \
            "${ratio:-?}"
    fi
fi
