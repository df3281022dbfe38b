#!/usr/bin/env bash
# lansong-cli against curl's parallel mode on a loopback site behind a delaying proxy, so every
# request pays a real network's round trip (default 50 ms: 25 ms each way). Every figure is a
# ratio of runs made in turn (A B A B ...) in this one call; medians are printed. Each run's exit
# status and every file it saved are checked (bench/latency/check_files.py): when either side
# got anything wrong, its case prints what, and no ratio, and the script exits 1.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/parallel_vs_curl.sh
#
# Settings (environment): ROUNDS=3, DELAY_MS=25 (each way), PICTURES=200, PICTURE_BYTES=20480,
# ITEMS=20, CPU_ITEMS=200, MIXED_LINES=2000, MIXED_EVERY=50, MIXED_DELAY_MS=125 (each way),
# PARALLEL=16 (lansong-cli --parallel; 16 is its default),
# CURL_PARALLEL=16, LANSONG_CLI=build/release/bin/lansong-cli, PACKAGE_BENCH=
# build/release/bin/package_bench (or build/asan/bin/package_bench), CASES="pictures items mixed
# cpu zero big package" (which to run), BENCH_SHORT=1 (one round, fewer pictures and items).
#
# pictures  PICTURES direct picture lines: lansong-cli --parallel PARALLEL vs curl -Z
#           (goal: within 1.3x)
# items     ITEMS item pages: lansong-cli vs curl -Z on the same, deduplicated, addresses
#           (goal: within 1.3x)
# today     ITEMS item pages as Taobao serves them today (500 KB of UTF-8, the item's data in one
#           object, 40 pictures each): lansong-cli vs curl -Z on the same addresses (goal: within
#           1.3x)
# mixed     MIXED_LINES lines of a shop's list on a site answering in 2 x MIXED_DELAY_MS (250 ms):
#           direct picture addresses with an item page every MIXED_EVERY lines; lansong-cli vs
#           curl -Z on the same, deduplicated, addresses, with the transfers in flight on average
#           (goal: at least 10) and the time against requests x round trip / 16 (goal: within
#           1.5x); then the same list in the window (window_job_bench, when built: WINDOW_JOB_BENCH,
#           its transfers at once WINDOW_PARALLEL=16) against curl likewise
# cpu       CPU_ITEMS item pages without delay: CPU seconds (user + system) per item, lansong-cli
#           vs curl -Z on the same addresses (goal: within 2.5x)
# zero      1,000 pictures without delay: --parallel 8 and --parallel PARALLEL vs --parallel 1
#           (goal: no slower)
# big       one 64 MB picture: lansong-cli's peak memory, and wget's for scale (goal: < 20 MB)
# package   the combined package over 1,000 items: bytes written per byte of the final file
#           (goal: under 3), from package_bench
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
if [ -n "${BENCH_SHORT:-}" ]; then
    rounds="${ROUNDS:-1}"
    pictures="${PICTURES:-50}"
    items="${ITEMS:-4}"
    cpu_items="${CPU_ITEMS:-20}"
    mixed_lines="${MIXED_LINES:-300}"
    zero_pictures=200
else
    rounds="${ROUNDS:-3}"
    pictures="${PICTURES:-200}"
    items="${ITEMS:-20}"
    cpu_items="${CPU_ITEMS:-200}"
    mixed_lines="${MIXED_LINES:-2000}"
    zero_pictures=1000
fi
delay="${DELAY_MS:-25}"
picture_bytes="${PICTURE_BYTES:-20480}"
parallel="${PARALLEL:-16}"
curl_parallel="${CURL_PARALLEL:-16}"
mixed_every="${MIXED_EVERY:-50}"
mixed_delay="${MIXED_DELAY_MS:-125}"
cases="${CASES:-pictures items today mixed cpu zero big package}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
window="${WINDOW_JOB_BENCH:-$repo_root/build/release/bin/window_job_bench}"
window_parallel="${WINDOW_PARALLEL:-16}"
check="$script_dir/latency/check_files.py"

[ -x "$cli" ] || { echo "parallel_vs_curl: no lansong-cli at $cli" >&2; exit 1; }
for tool in curl python3 bc /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "parallel_vs_curl: $tool is needed" >&2; exit 1; }
done
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-latency.XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# start_site SIZE DELAY [TIMES] -> sets public_port, site_port, log; with TIMES, the site
# writes each answer's times there (for the transfers in flight, see run_checked).
start_site() {
    local size="$1" each_way="$2"
    local proxy_port
    site_port="$(free_port)"
    proxy_port="$(free_port)"
    log="$tmp/requests-$site_port.log"
    : >"$log"
    timing="${3:-}"
    round_trip="$(echo "2 * $each_way / 1000" | bc -l)"
    python3 "$script_dir/latency/site.py" "$site_port" "$proxy_port" "$log" "$size" $timing &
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

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

failed_cases=0
timing=""
round_trip=0

# run_checked LABEL COMMAND CHECK: runs COMMAND (a bash string; $OUT is an empty folder) and
# then CHECK, sets `wall` and `cpu` (user + system seconds) and returns 1, saying why, when the
# command's exit status was not 0 or the check found something wrong.
run_checked() {
    local label="$1" command="$2" check_command="$3" status=0
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    [ -n "$timing" ] && : >"$timing"
    OUT="$tmp/out" /usr/bin/time -f '%e %U %S' -o "$tmp/time" bash -c "$command" \
        >"$tmp/run.log" 2>&1 || status=$?
    read -r wall user system < <(tail -n 1 "$tmp/time")
    cpu="$(echo "$user + $system" | bc -l)"
    in_flight=""
    if [ -n "$timing" ]; then
        in_flight="$(python3 "$script_dir/latency/in_flight.py" "$timing" "$wall" "$round_trip")"
    fi
    if [ "$status" -ne 0 ]; then
        echo "  $label exited with status $status:" >&2
        tail -n 3 "$tmp/run.log" | sed 's/^/    /' >&2
        return 1
    fi
    if ! OUT="$tmp/out" bash -c "$check_command" 2>"$tmp/check.log"; then
        echo "  $label saved what the site did not serve:" >&2
        sed 's/^/    /' "$tmp/check.log" >&2
        return 1
    fi
}

# compare NAME A_LABEL A_CMD A_CHECK B_LABEL B_CMD B_CHECK [PER]: A B A B, then the medians
# of wall and CPU seconds (divided by PER when given) and the median ratios; no ratio when a
# run failed.
compare() {
    local name="$1" a_label="$2" a_cmd="$3" a_check="$4" b_label="$5" b_cmd="$6" b_check="$7"
    local per="${8:-1}"
    local as=() bs=() ac=() bc_=() ratios=() cpu_ratios=() ai=() bi=() ta ca ti bad=""
    for _ in $(seq "$rounds"); do
        run_checked "$a_label" "$a_cmd" "$a_check" || bad=1
        ta="$wall" ca="$cpu" ti="$in_flight"
        run_checked "$b_label" "$b_cmd" "$b_check" || bad=1
        as+=("$ta") ac+=("$ca") bs+=("$wall") bc_+=("$cpu") ai+=("$ti") bi+=("$in_flight")
        ratios+=("$(echo "$ta / $wall" | bc -l)")
        cpu_ratios+=("$(echo "$ca / ($cpu + 0.0005)" | bc -l)")
    done
    if [ -n "$bad" ]; then
        printf '%-10s %s vs %s: NO RATIO, a run failed (see above)\n' "$name" "$a_label" "$b_label"
        failed_cases=$((failed_cases + 1))
        return 0
    fi
    printf '%-10s %-26s %7.2f s (cpu %6.3f)   %-26s %7.2f s (cpu %6.3f)   ratio %5.2f (cpu %5.2f)\n' \
        "$name" "$a_label" "$(median "${as[@]}")" "$(echo "$(median "${ac[@]}") / $per" | bc -l)" \
        "$b_label" "$(median "${bs[@]}")" "$(echo "$(median "${bc_[@]}") / $per" | bc -l)" \
        "$(median "${ratios[@]}")" "$(median "${cpu_ratios[@]}")"
    a_wall="$(median "${as[@]}")"
    if [ -n "$timing" ]; then
        printf '%-10s in flight on average: %s %s, %s %s\n' "$name" "$a_label" \
            "$(median "${ai[@]}")" "$b_label" "$(median "${bi[@]}")"
    fi
}

# The distinct picture names in a request log (what each side must have saved).
picture_names() { grep '^/p/' "$1" | grep -v '^/p/warm' | sed 's/?.*//; s#.*/##' | sort -u; }

# items_case NAME COUNT DELAY [PER]: COUNT item pages, lansong-cli against curl on the addresses
# one lansong-cli run asks for, each once.
items_case() {
    local name="$1" count="$2" each_way="$3" per="${4:-1}"
    start_site "$picture_bytes" "$each_way"
    local list="$tmp/$name.txt"
    : >"$list"
    for i in $(seq "$count"); do echo "http://127.0.0.1:$public_port/item/$i.htm?id=$i" >>"$list"; done
    list_case "$name" "$list" "$per"
}

# today_case NAME COUNT DELAY: COUNT pages of today's shape, as items_case.
today_case() {
    local name="$1" count="$2" each_way="$3"
    start_site "$picture_bytes" "$each_way"
    local list="$tmp/$name.txt"
    : >"$list"
    for i in $(seq "$count"); do echo "http://127.0.0.1:$public_port/today/$i.htm?id=$i" >>"$list"; done
    list_case "$name" "$list"
}

# mixed_case NAME LINES EVERY DELAY: a shop's list of LINES lines, direct picture addresses with
# an item page every EVERY lines, on a site that writes each answer's times; then the time
# against requests x round trip / PARALLEL.
mixed_case() {
    local name="$1" count="$2" every="$3" each_way="$4"
    start_site "$picture_bytes" "$each_way" "$tmp/times"
    local list="$tmp/$name.txt"
    : >"$list"
    for i in $(seq "$count"); do
        if [ $((i % every)) -eq 1 ] || [ "$every" -eq 1 ]; then
            echo "http://127.0.0.1:$public_port/item/$i.htm?id=$i" >>"$list"
        else
            echo "http://127.0.0.1:$public_port/p/s$i.jpg" >>"$list"
        fi
    done
    a_wall=""
    list_case "$name" "$list" 1
    [ -n "$a_wall" ] && against_ideal "$name" lansong-cli "$parallel"
    # The same list in the window (offscreen), as its start button runs it, at the window's own
    # number of transfers.
    if [ -n "$a_wall" ] && [ -x "$window" ]; then
        a_wall=""
        compare "$name" "window" "'$window' '$list' \"\$OUT\" 1" \
            "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/$name.names'" \
            "curl -Z --parallel-max $curl_parallel" \
            "curl -s -S --fail -Z --parallel-max $curl_parallel -K '$tmp/$name.curl'" \
            "'$check' fetched \"\$OUT\" $picture_bytes '$tmp/$name.manifest' http://127.0.0.1:$site_port"
        [ -n "$a_wall" ] && against_ideal "$name" window "$window_parallel"
    fi
    timing=""
}

# against_ideal NAME LABEL PARALLEL: the last run's median time (a_wall) against requests x
# round trip / PARALLEL, the requests being those of the probe run.
against_ideal() {
    local requests ideal
    requests="$(grep -vc '^/p/warm' "$log.probe")"
    ideal="$(echo "$requests * $round_trip / $3" | bc -l)"
    printf '%-10s %s requests x %.3f s / %s = %.2f s; %s took %.2f s: %.2fx\n' \
        "$1" "$requests" "$round_trip" "$3" "$ideal" "$2" "$a_wall" \
        "$(echo "$a_wall / $ideal" | bc -l)"
}

# list_case NAME LIST [PER]: the list's lines, lansong-cli against curl on the addresses one
# lansong-cli run asks for, each once (the site started by the caller).
list_case() {
    local name="$1" list="$2" per="${3:-1}"
    mkdir -p "$tmp/probe-$name"
    local status=0
    "$cli" -q --no-package -o "$tmp/probe-$name" -i "$list" >"$tmp/probe.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "$name: the probe run of lansong-cli exited with status $status" >&2
        tail -n 3 "$tmp/probe.log" >&2
        failed_cases=$((failed_cases + 1))
        return 0
    fi
    # What lansong-cli keeps of the pictures it fetched (a sheet's numbered pictures may
    # replace another's), each checked whole: what every later run must keep too.
    picture_names "$log" >"$tmp/$name.served"
    if ! "$check" names "$tmp/probe-$name" "$picture_bytes" "$tmp/$name.served" >"$tmp/$name.names" ||
        [ ! -s "$tmp/$name.names" ]; then
        echo "$name: the probe run of lansong-cli saved what the site did not serve" >&2
        failed_cases=$((failed_cases + 1))
        return 0
    fi
    cp "$log" "$log.probe"
    sort -u "$log" | grep -v '^/p/warm' >"$tmp/$name.paths"
    awk -v b="http://127.0.0.1:$public_port" -v out="$tmp/out" \
        '{print "url = \"" b $0 "\"\noutput = \"" out "/u" NR "\""}' "$tmp/$name.paths" >"$tmp/$name.curl"
    awk '{print "u" NR "\t" $0}' "$tmp/$name.paths" >"$tmp/$name.manifest"
    echo "$name      one run asks $(grep -vc '^/p/warm' "$log") requests," \
        "$(wc -l <"$tmp/$name.paths") distinct, $(wc -l <"$tmp/$name.served") pictures" \
        "($(wc -l <"$tmp/$name.names") kept)"
    compare "$name" "lansong-cli $(par "$parallel")" \
        "'$cli' -q --no-package $(par "$parallel") -o \"\$OUT\" -i '$list'" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/$name.names'" \
        "curl -Z --parallel-max $curl_parallel" \
        "curl -s -S --fail -Z --parallel-max $curl_parallel -K '$tmp/$name.curl'" \
        "'$check' fetched \"\$OUT\" $picture_bytes '$tmp/$name.manifest' http://127.0.0.1:$site_port" \
        "$per"
}

has_parallel() { "$cli" --help 2>&1 | grep -q -- '--parallel'; }
par() { has_parallel && echo "--parallel $1" || echo ""; }

echo "round trip $((2 * delay)) ms, $rounds rounds each, ratio = first / second (below 1: first is faster)"

if [[ " $cases " == *" pictures "* ]]; then
    start_site "$picture_bytes" "$delay"
    list="$tmp/pictures.txt"
    seq "$pictures" | sed 's/$/.jpg/' >"$tmp/pictures.names"
    sed "s#^#http://127.0.0.1:$public_port/p/#" "$tmp/pictures.names" >"$list"
    awk -v out="$tmp/out" '{print "url = \"" $0 "\"\noutput = \"" out "/" NR ".jpg\""}' "$list" \
        >"$tmp/pictures.curl"
    compare pictures "lansong-cli $(par "$parallel")" \
        "'$cli' -q $(par "$parallel") -o \"\$OUT\" -i '$list'" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/pictures.names'" \
        "curl -Z --parallel-max $curl_parallel" \
        "curl -s -S --fail -Z --parallel-max $curl_parallel -K '$tmp/pictures.curl'" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/pictures.names'"
fi

if [[ " $cases " == *" items "* ]]; then
    items_case items "$items" "$delay"
fi

if [[ " $cases " == *" today "* ]]; then
    today_case today "$items" "$delay"
fi

if [[ " $cases " == *" mixed "* ]]; then
    mixed_case mixed "$mixed_lines" "$mixed_every" "$mixed_delay"
fi

if [[ " $cases " == *" cpu "* ]]; then
    echo "cpu        (cpu figures are seconds per item)"
    items_case cpu "$cpu_items" 0 "$cpu_items"
fi

if [[ " $cases " == *" zero "* ]] && has_parallel; then
    start_site "$picture_bytes" 0
    list="$tmp/zero.txt"
    seq "$zero_pictures" | sed 's/$/.jpg/' >"$tmp/zero.names"
    sed "s#^#http://127.0.0.1:$public_port/p/#" "$tmp/zero.names" >"$list"
    zero_check="'$check' pictures \"\$OUT\" $picture_bytes '$tmp/zero.names'"
    for n in $(printf '%s\n' 8 "$parallel" | sort -un); do
        compare zero "lansong-cli --parallel $n" \
            "'$cli' -q --parallel $n -o \"\$OUT\" -i '$list'" "$zero_check" \
            "lansong-cli --parallel 1" \
            "'$cli' -q --parallel 1 -o \"\$OUT\" -i '$list'" "$zero_check"
    done
fi

if [[ " $cases " == *" big "* ]]; then
    start_site 64M 0
    echo big.jpg >"$tmp/big.names"
    peak() { /usr/bin/time -f "%M" -o "$tmp/peak" "$@" >/dev/null 2>&1 && tail -n 1 "$tmp/peak"; }
    big_check() { "$check" pictures "$tmp/out" 64M "$tmp/big.names"; }
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    ours="$(peak "$cli" -q -o "$tmp/out" "http://127.0.0.1:$public_port/p/big.jpg")" && big_check ||
        ours=""
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    theirs="$(peak wget -q -O "$tmp/out/big.jpg" "http://127.0.0.1:$public_port/p/big.jpg")" &&
        big_check || theirs=""
    if [ -z "$ours" ] || [ -z "$theirs" ]; then
        echo "big        NO FIGURE: a run failed or saved the wrong bytes"
        failed_cases=$((failed_cases + 1))
    else
        printf 'big        one 64 MB picture: lansong-cli peak %d KB, wget peak %d KB\n' "$ours" "$theirs"
    fi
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

if [ "$failed_cases" -gt 0 ]; then
    echo "parallel_vs_curl: $failed_cases case(s) without a figure: a run failed" >&2
    exit 1
fi
