#!/usr/bin/env bash
# lansong-cli's peak memory (/usr/bin/time) on item pages of hundreds of MB, from loopback
# servers without delay, each the default job (data package on). The pages of the old shape
# (bench/latency/hostile_pages.py) hold a sale-property list of 12 values, as every clothing
# item has, and a link every 150 bytes:
#
# one     a single page of PAGE_MB at the default --parallel, where it is fetched ahead into a
#         part file (goal: under 1.3x the page: the page plus a small constant)
# serial  the same at --parallel 1, where it comes straight from the client (goal: under 1.3x)
# three   three such pages as three lines at the default --parallel, all fetched ahead (goal:
#         under 1.5x one page: the pages fetched ahead wait on disk)
# today   a page of today's shape (UTF-8, the item's data in one script among many others) of
#         TODAY_MB (goal: under 1.3x), which must save every picture its data and description
#         name.
#
# Each run must exit 0; an old page's run must save every picture its page names (as the
# generator lists them, not as another run of lansong-cli found them), whole, and a package of
# one record per line. The script exits 1 when a goal it prints is missed.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/hostile_memory.sh
#
# Settings (environment): PAGE_MB=200 (each old page's size), TODAY_MB=20,
# CASES="one serial three today", LANSONG_CLI=build/release/bin/lansong-cli, BENCH_SHORT=1
# (PAGE_MB = 40).
set -euo pipefail

bench_name=hostile_memory
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
if [ -n "${BENCH_SHORT:-}" ]; then
    page_mb="${PAGE_MB:-40}"
else
    page_mb="${PAGE_MB:-200}"
fi
today_mb="${TODAY_MB:-20}"
cases="${CASES:-one serial three today}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
check="$script_dir/latency/check_files.py"
picture_bytes=4096

[ -x "$cli" ] || bench_die "no lansong-cli at $cli"
for tool in curl python3 bc /usr/bin/time; do
    command -v "$tool" >/dev/null || bench_die "$tool is needed"
done
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-memory.XXXXXX")"
site_pid=""
pages_pid=""
cleanup() {
    [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
    [ -n "$pages_pid" ] && kill "$pages_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() {
    for _ in $(seq 100); do
        curl -s -o /dev/null "$1" && return 0
        sleep 0.1
    done
    bench_die "no answer from $1"
}

# The pictures, descriptions and style sheets come from the benchmark site; the pages are files
# served as they are.
site_port="$(free_port)"
python3 "$script_dir/latency/site.py" "$site_port" "$site_port" "$tmp/site.log" "$picture_bytes" &
site_pid=$!
python3 "$script_dir/latency/hostile_pages.py" "$tmp/pages" "http://127.0.0.1:$site_port" \
    "$page_mb" "$today_mb"
pages_port="$(free_port)"
python3 -m http.server --bind 127.0.0.1 --directory "$tmp/pages" "$pages_port" >/dev/null 2>&1 &
pages_pid=$!
wait_for "http://127.0.0.1:$site_port/p/warm.jpg"
wait_for "http://127.0.0.1:$pages_port/100.htm"
page_kb=$(($(stat -c %s "$tmp/pages/1.htm") / 1024))
today_kb=$(($(stat -c %s "$tmp/pages/today.htm") / 1024))

# run NAME PARALLEL PAGES... (PARALLEL: a number, or `default` for none given): the peak in KB
# in `peak`; returns 1, saying why, when the run did not exit 0.
run() {
    local name="$1" parallel="$2" status=0
    shift 2
    local arguments=()
    [ "$parallel" = default ] || arguments+=(--parallel "$parallel")
    for page in "$@"; do arguments+=("http://127.0.0.1:$pages_port/$page.htm?id=$page"); done
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    LC_ALL=C /usr/bin/time -f '%M' -o "$tmp/time" "$cli" -q -o "$tmp/out" "${arguments[@]}" \
        >"$tmp/run.log" 2>&1 || status=$?
    peak="$(tail -n 1 "$tmp/time")"
    if [ "$status" -ne 0 ]; then
        echo "  $name: exit status $status" >&2
        tail -n 3 "$tmp/run.log" | sed 's/^/    /' >&2
        return 1
    fi
}

# saved NAME PAGES...: whether the run kept every picture of its old pages, whole, and a package
# of one record each.
saved() {
    local name="$1"
    shift
    cat "${@/#/$tmp/pages/}" >"$tmp/$name.expected"
    if ! "$check" pictures "$tmp/out" "$picture_bytes" "$tmp/$name.expected" 2>"$tmp/check.log" ||
        ! "$check" package "$tmp/out" "$#" 2>>"$tmp/check.log"; then
        echo "  $name: not what the pages name:" >&2
        sed 's/^/    /' "$tmp/check.log" >&2
        return 1
    fi
}

# report WHAT KB GOAL [SIZED]: the peak as a multiple of KB, against the goal; and what it adds
# to a small page's peak (the program's own constant). The goals are for pages of their full
# size: with SIZED, a page smaller than that (a short run's) is measured without a goal, the
# constant weighing more on it.
report() {
    local times
    times="$(ratio "$peak" "$2")"
    printf '  %-28s peak %7d KB = %sx (goal: under %sx); above a small page: %.2fx\n' \
        "$1" "$peak" "$times" "$3" "$(echo "($peak - $small_peak) / $2" | bc -l)"
    if [ -n "${4:-}" ] && [ "$page_mb" -lt 200 ]; then
        echo "  (a page of $page_mb MB: no goal, which is for 200 MB)"
        return 0
    fi
    goal "$1: peak / page" "$times" "$3"
}

run small default 100 && saved small 100.kept || bench_die "the run on a small page failed"
small_peak="$peak"

echo "peak memory of item pages of $page_kb KB with a property list and a link every 150 bytes" \
    "(a page of a few KB peaks at $small_peak KB), lansong-cli $cli"
if [[ " $cases " == *" one "* ]]; then
    if run one default 1 && saved one 1.kept; then report "one page" "$page_kb" 1.3 sized; else
        goal "one page: peak / page" "" 1.3; fi
fi
if [[ " $cases " == *" serial "* ]]; then
    if run serial 1 1 && saved serial 1.kept; then report "one page, --parallel 1" "$page_kb" 1.3 sized
    else goal "one page, --parallel 1: peak / page" "" 1.3; fi
fi
if [[ " $cases " == *" three "* ]]; then
    if run three default 1 2 3 && saved three 1.kept 2.kept 3.kept; then
        report "three pages" "$page_kb" 1.5 sized
    else goal "three pages: peak / page" "" 1.5; fi
fi
if [[ " $cases " == *" today "* ]]; then
    if run today default today &&
        "$check" pictures "$tmp/out" "$picture_bytes" "$tmp/pages/today.names" 2>"$tmp/check.log"; then
        echo "  today's shape, $today_kb KB: $(wc -l <"$tmp/pages/today.names") pictures saved"
        report "today's shape" "$today_kb" 1.3
    else
        sed 's/^/    /' "$tmp/check.log" >&2
        goal "today's shape: peak / page" "" 1.3
    fi
fi
goals_end
