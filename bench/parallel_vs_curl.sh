#!/usr/bin/env bash
# lansong-cli against curl's parallel mode on a loopback site behind a delaying proxy, so every
# request pays a real network's round trip (default 50 ms: 25 ms each way). Every figure is a
# ratio of runs made in turn (A B A B ...) in this one call; medians are printed. Each run's exit
# status and every file it saved are checked (bench/latency/check_files.py) against what the
# site's own pages name (bench/latency/site_pages.py), never against a run of lansong-cli: when
# either side got anything wrong, its case prints what and no ratio, and its goal is missed.
# The script exits 1 when any goal it prints is missed.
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
# cpu zero big package one opens" (which to run), BENCH_SHORT=1 (one round, fewer pictures and
# items).
#
# Item lines run the default job (data package on); each is checked for its pictures and the
# package's records.
#
# pictures  PICTURES direct picture lines: lansong-cli --parallel PARALLEL vs curl -Z
#           (goal: within 1.3x)
# items     ITEMS item pages: lansong-cli vs curl -Z on the addresses their lines fetch
#           (goal: within 1.3x)
# today     ITEMS item pages as Taobao serves them today (500 KB of UTF-8, the item's data in one
#           object, 40 pictures each): lansong-cli vs curl -Z on the addresses their lines fetch
#           (goal: within 1.3x)
# mixed     MIXED_LINES lines of a shop's list on a site answering in 2 x MIXED_DELAY_MS (250 ms):
#           direct picture addresses with an item page every MIXED_EVERY lines; lansong-cli vs
#           curl -Z on the same addresses, with the transfers in flight on average
#           (goal: at least 10) and the time against requests x round trip / 16 (goal: within
#           1.5x); then the same list in the window (window_job_bench, when built: WINDOW_JOB_BENCH,
#           its transfers at once WINDOW_PARALLEL=16) against curl likewise
# cpu       CPU_ITEMS item pages without delay: CPU seconds (user + system) per item, lansong-cli
#           vs curl -Z on the same addresses (goal: within 2x)
# zero      1,000 pictures without delay: --parallel 8 and --parallel PARALLEL vs --parallel 1
#           (goal: no slower)
# big       one 64 MB picture: lansong-cli's peak memory, and wget's for scale (goal: < 20 MB)
# package   the combined package over 1,000 items: bytes written per byte of the final file
#           (goal: under 3), from package_bench
# one       a job of one picture without delay, 5 x ROUNDS runs each: lansong-cli vs curl
#           (goal: within 2x)
# opens     the items without delay under strace: files opened (open, openat, creat) per file
#           the job saves, start-up included (goal: at most 4)
set -euo pipefail

bench_name=parallel_vs_curl
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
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
cases="${CASES:-pictures items today mixed cpu zero big package one opens}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
window="${WINDOW_JOB_BENCH:-$repo_root/build/release/bin/window_job_bench}"
window_parallel="${WINDOW_PARALLEL:-16}"
check="$script_dir/latency/check_files.py"
expected="$script_dir/latency/expected.py"

[ -x "$cli" ] || bench_die "no lansong-cli at $cli"
for tool in curl python3 bc /usr/bin/time; do
    command -v "$tool" >/dev/null || bench_die "$tool is needed"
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
    bench_die "the site did not start"
}

timing=""
round_trip=0

# run_checked LABEL COMMAND CHECK: runs COMMAND (a bash string; $OUT is an empty folder) and
# then CHECK, sets `wall` and `cpu` (user + system seconds) and returns 1, saying why, when the
# command's exit status was not 0 or the check found something wrong.
run_checked() {
    local label="$1" command="$2" check_command="$3" status=0
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    [ -n "$timing" ] && : >"$timing"
    OUT="$tmp/out" python3 "$script_dir/latency/timed.py" "$tmp/time" "$command" \
        >"$tmp/run.log" 2>&1 || status=$?
    read -r wall user system <"$tmp/time"
    cpu="$(echo "$user + $system" | bc -l)"
    in_flight=""
    if [ -n "$timing" ]; then
        in_flight="$(python3 "$script_dir/latency/in_flight.py" "$timing" "$wall" "$round_trip")"
    fi
    run_passed "$label" "$status" "$check_command"
}

# compare NAME A_LABEL A_CMD A_CHECK B_LABEL B_CMD B_CHECK [PER] [RUNS]: A B A B (RUNS times,
# default ROUNDS), then the medians of wall and CPU seconds (divided by PER when given) and the
# median ratios, in `wall_ratio` and `cpu_ratio`; none when a run failed or a figure of B was
# too small to measure.
compare() {
    local name="$1" a_label="$2" a_cmd="$3" a_check="$4" b_label="$5" b_cmd="$6" b_check="$7"
    local per="${8:-1}" runs="${9:-$rounds}"
    local as=() bs=() ac=() bc_=() ratios=() cpu_ratios=() ai=() bi=() ta ca ti bad=""
    wall_ratio="" cpu_ratio="" a_wall=""
    for _ in $(seq "$runs"); do
        run_checked "$a_label" "$a_cmd" "$a_check" || bad=1
        ta="$wall" ca="$cpu" ti="$in_flight"
        run_checked "$b_label" "$b_cmd" "$b_check" || bad=1
        as+=("$ta") ac+=("$ca") bs+=("$wall") bc_+=("$cpu") ai+=("$ti") bi+=("$in_flight")
        ratios+=("$(ratio "$ta" "$wall")")
        cpu_ratios+=("$(ratio "$ca" "$cpu")")
    done
    if [ -n "$bad" ]; then
        printf '%-10s %s vs %s: NO RATIO, a run failed (see above)\n' "$name" "$a_label" "$b_label"
        return 0
    fi
    printf '%-10s %-26s %7.3f s (cpu %6.3f)   %-26s %7.3f s (cpu %6.3f)\n' \
        "$name" "$a_label" "$(median "${as[@]}")" "$(echo "$(median "${ac[@]}") / $per" | bc -l)" \
        "$b_label" "$(median "${bs[@]}")" "$(echo "$(median "${bc_[@]}") / $per" | bc -l)"
    a_wall="$(median "${as[@]}")"
    if [ -n "$timing" ]; then
        printf '%-10s in flight on average: %s %s, %s %s\n' "$name" "$a_label" \
            "$(median "${ai[@]}")" "$b_label" "$(median "${bi[@]}")"
        a_in_flight="$(median "${ai[@]}")"
    fi
    local value
    for value in "${ratios[@]}" "${cpu_ratios[@]}"; do
        if [ -z "$value" ]; then
            printf '%-10s NO RATIO: a figure of %s was too small to measure\n' "$name" "$b_label"
            return 0
        fi
    done
    wall_ratio="$(median "${ratios[@]}")"
    cpu_ratio="$(median "${cpu_ratios[@]}")"
    printf '%-10s ratio %.2f (cpu %.2f)\n' "$name" "$wall_ratio" "$cpu_ratio"
}

# What curl fetches, from a file of paths: each to $OUT/uN, and the manifest that checks it.
curl_config() {
    awk -v b="$2" -v out="$tmp/out" '{print "url = \"" b $0 "\"\noutput = \"" out "/u" NR "\""}' "$1"
}
manifest() { awk '{print "u" NR "\t" $0}' "$1"; }

has_parallel() { "$cli" --help 2>&1 | grep -q -- '--parallel'; }
par() { has_parallel && echo "--parallel $1" || echo ""; }

# list_case NAME LIST PATHS KEPT ITEM_LINES [PER]: the list's lines, lansong-cli against curl
# on PATHS (what the lines fetch, each once), lansong-cli's run checked for the pictures KEPT
# and a package of ITEM_LINES records (the site started by the caller).
list_case() {
    local name="$1" list="$2" paths="$3" kept="$4" item_lines="$5" per="${6:-1}"
    curl_config "$paths" "http://127.0.0.1:$public_port" >"$tmp/$name.curl"
    manifest "$paths" >"$tmp/$name.manifest"
    local package_check="true"
    [ "$item_lines" -gt 0 ] && package_check="'$check' package \"\$OUT\" $item_lines"
    echo "$name      $(wc -l <"$list") lines, $(wc -l <"$paths") addresses to fetch," \
        "$(wc -l <"$kept") pictures kept"
    compare "$name" "lansong-cli $(par "$parallel")" \
        "'$cli' -q $(par "$parallel") -o \"\$OUT\" -i '$list'" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$kept' && $package_check" \
        "curl -Z --parallel-max $curl_parallel" \
        "curl -s -S --fail -Z --parallel-max $curl_parallel -K '$tmp/$name.curl'" \
        "'$check' fetched \"\$OUT\" $picture_bytes '$tmp/$name.manifest' http://127.0.0.1:$site_port" \
        "$per"
}

# items_files NAME COUNT [today]: the list of COUNT item lines at the site (of today's shape with
# `today`), what they fetch and keep.
items_files() {
    local name="$1" count="$2" shape="${3:-}" folder=item
    [ "$shape" = today ] && folder=today
    for i in $(seq "$count"); do echo "http://127.0.0.1:$public_port/$folder/$i.htm?id=$i"; done \
        >"$tmp/$name.txt"
    python3 "$expected" paths 1 "$count" http $shape >"$tmp/$name.paths"
    python3 "$expected" kept 1 "$count" http $shape >"$tmp/$name.kept"
}

# against_ideal NAME LABEL PARALLEL REQUESTS: the last run's median time (a_wall) against
# requests x round trip / PARALLEL; sets `ideal_ratio`.
against_ideal() {
    local ideal
    ideal="$(echo "$4 * $round_trip / $3" | bc -l)"
    ideal_ratio="$(ratio "$a_wall" "$ideal")"
    printf '%-10s %s requests x %.3f s / %s = %.2f s; %s took %.2f s: %.2fx\n' \
        "$1" "$4" "$round_trip" "$3" "$ideal" "$2" "$a_wall" "$ideal_ratio"
}

echo "round trip $((2 * delay)) ms, $rounds rounds each, ratio = first / second (below 1: first is faster)"

if [[ " $cases " == *" pictures "* ]]; then
    start_site "$picture_bytes" "$delay"
    list="$tmp/pictures.txt"
    seq "$pictures" | sed 's/$/.jpg/' >"$tmp/pictures.names"
    sed "s#^#http://127.0.0.1:$public_port/p/#" "$tmp/pictures.names" >"$list"
    sed 's#^#/p/#' "$tmp/pictures.names" >"$tmp/pictures.paths"
    list_case pictures "$list" "$tmp/pictures.paths" "$tmp/pictures.names" 0
    goal "$pictures pictures at $((2 * delay)) ms: time / curl -Z" "$wall_ratio" 1.3
fi

if [[ " $cases " == *" items "* ]]; then
    start_site "$picture_bytes" "$delay"
    items_files items "$items"
    list_case items "$tmp/items.txt" "$tmp/items.paths" "$tmp/items.kept" "$items"
    goal "$items items at $((2 * delay)) ms: time / curl -Z" "$wall_ratio" 1.3
fi

if [[ " $cases " == *" today "* ]]; then
    start_site "$picture_bytes" "$delay"
    items_files today "$items" today
    list_case today "$tmp/today.txt" "$tmp/today.paths" "$tmp/today.kept" "$items"
    goal "$items items of today's shape at $((2 * delay)) ms: time / curl -Z" "$wall_ratio" 1.3
fi

if [[ " $cases " == *" mixed "* ]]; then
    start_site "$picture_bytes" "$mixed_delay" "$tmp/times"
    list="$tmp/mixed.txt"
    : >"$list" && : >"$tmp/mixed.paths" && : >"$tmp/mixed.kept"
    for i in $(seq "$mixed_lines"); do
        if [ $((i % mixed_every)) -eq 1 ] || [ "$mixed_every" -eq 1 ]; then
            echo "http://127.0.0.1:$public_port/item/$i.htm?id=$i" >>"$list"
            python3 "$expected" paths "$i" "$i" >>"$tmp/mixed.paths"
            python3 "$expected" kept "$i" "$i" >>"$tmp/mixed.kept"
        else
            echo "http://127.0.0.1:$public_port/p/s$i.jpg" >>"$list"
            echo "/p/s$i.jpg" >>"$tmp/mixed.paths"
            echo "s$i.jpg" >>"$tmp/mixed.kept"
        fi
    done
    item_lines="$(grep -c '/item/' "$list")"
    requests="$(wc -l <"$tmp/mixed.paths")"
    ideal_ratio="" a_in_flight=""
    list_case mixed "$list" "$tmp/mixed.paths" "$tmp/mixed.kept" "$item_lines"
    [ -n "$a_wall" ] && against_ideal mixed lansong-cli "$parallel" "$requests"
    goal "mixed list: transfers in flight" "${a_in_flight:-}" 10 at-least
    goal "mixed list: time / requests x round trip / 16" "$ideal_ratio" 1.5
    # The same list in the window (offscreen), as its start button runs it, at the window's own
    # number of transfers.
    if [ -x "$window" ]; then
        a_in_flight="" ideal_ratio=""
        compare mixed "window" "'$window' '$list' \"\$OUT\" 1" \
            "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/mixed.kept'" \
            "curl -Z --parallel-max $curl_parallel" \
            "curl -s -S --fail -Z --parallel-max $curl_parallel -K '$tmp/mixed.curl'" \
            "'$check' fetched \"\$OUT\" $picture_bytes '$tmp/mixed.manifest' http://127.0.0.1:$site_port"
        [ -n "$a_wall" ] && against_ideal mixed window "$window_parallel" "$requests"
        goal "mixed list in the window: transfers in flight" "${a_in_flight:-}" 10 at-least
        goal "mixed list in the window: time / ideal" "$ideal_ratio" 1.5
    fi
    timing=""
fi

if [[ " $cases " == *" cpu "* ]]; then
    start_site "$picture_bytes" 0
    items_files cpu "$cpu_items"
    echo "cpu        (cpu figures are seconds per item)"
    list_case cpu "$tmp/cpu.txt" "$tmp/cpu.paths" "$tmp/cpu.kept" "$cpu_items" "$cpu_items"
    goal "cpu per item, $cpu_items items without delay / curl -Z" "$cpu_ratio" 2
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
        goal "$zero_pictures pictures without delay: --parallel $n / 1" "$wall_ratio" 1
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
        ours=""
    else
        printf 'big        one 64 MB picture: lansong-cli peak %d KB, wget peak %d KB\n' "$ours" "$theirs"
    fi
    goal "one 64 MB picture: peak MB" "$(awk -v k="$ours" 'BEGIN { if (k != "") printf "%.1f", k / 1024 }')" 20
fi

if [[ " $cases " == *" package "* ]]; then
    bench="${PACKAGE_BENCH:-}"
    for candidate in "$repo_root/build/release/bin/package_bench" \
        "$repo_root/build/asan/bin/package_bench"; do
        [ -z "$bench" ] && [ -x "$candidate" ] && bench="$candidate"
    done
    written=""
    if [ -z "$bench" ]; then
        echo "package    no package_bench (build one with -DLANSONG_BENCH=ON)"
    else
        written="$("$bench" --benchmark_filter='combinedPackageOverAJob/records:1000/' 2>/dev/null |
            grep -o 'writtenPerFinal=[0-9.]*' | cut -d= -f2 || true)"
        printf 'package    combined package over 1,000 items: %s bytes written per byte of the final file\n' \
            "${written:-NO FIGURE}"
    fi
    goal "combined package: bytes written per byte" "$written" 3
fi

if [[ " $cases " == *" one "* ]]; then
    start_site "$picture_bytes" 0
    echo one.jpg >"$tmp/one.names"
    compare one "lansong-cli" "'$cli' -q -o \"\$OUT\" http://127.0.0.1:$public_port/p/one.jpg" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/one.names'" \
        "curl" "curl -s -S --fail -o \"\$OUT/one.jpg\" http://127.0.0.1:$public_port/p/one.jpg" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/one.names'" 1 $((5 * rounds))
    goal "a job of one picture: time / curl" "$wall_ratio" 2
fi

if [[ " $cases " == *" opens "* ]]; then
    opens_per_file=""
    if ! command -v strace >/dev/null; then
        echo "opens      NO FIGURE: strace is needed (scripts/install-deps installs it)"
    else
        start_site "$picture_bytes" 0
        items_files opens "$items"
        rm -rf "$tmp/out" && mkdir -p "$tmp/out"
        status=0
        strace -f -qq -c -e trace=open,openat,creat -o "$tmp/strace" \
            "$cli" -q -o "$tmp/out" -i "$tmp/opens.txt" >/dev/null 2>&1 || status=$?
        if [ "$status" -eq 0 ] &&
            "$check" pictures "$tmp/out" "$picture_bytes" "$tmp/opens.kept" 2>"$tmp/check.log"; then
            opens="$(awk '$NF ~ /^(open|openat|creat)$/ { n += ($4 ~ /^[0-9]+$/ ? $4 : $3) } END { print n + 0 }' \
                "$tmp/strace")"
            files="$(find "$tmp/out" -type f | wc -l)"
            opens_per_file="$(ratio "$opens" "$files")"
            printf 'opens      %s items: %s opens for %s files saved: %s per file\n' "$items" \
                "$opens" "$files" "$opens_per_file"
        else
            echo "opens      NO FIGURE: the run under strace failed (status $status)" >&2
            cat "$tmp/check.log" >&2 || true
        fi
    fi
    goal "files opened per file saved" "$opens_per_file" 4
fi

goals_end
