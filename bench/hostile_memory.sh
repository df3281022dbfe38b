#!/usr/bin/env bash
# lansong-cli's peak memory on item pages of hundreds of MB, from loopback servers without delay:
# `one`, a single page at the default --parallel, where it is fetched ahead into a part file, and
# `serial`, the same at --parallel 1, where it comes straight from the client (goal for both:
# under 1.3x the page: the page plus a small constant); `three`, three such pages as three lines
# at the default --parallel, all fetched ahead (goal: under 1.5x one page: the pages fetched
# ahead wait on disk). Each run must exit 0 and save the same pictures, whole, as the same item
# with a page of a few KB.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/hostile_memory.sh
#
# Settings (environment): PAGE_MB=210 (each page's size), CASES="one serial three",
# LANSONG_CLI=build/release/bin/lansong-cli, BENCH_SHORT=1 (PAGE_MB = 40).
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
if [ -n "${BENCH_SHORT:-}" ]; then
    page_mb="${PAGE_MB:-40}"
else
    page_mb="${PAGE_MB:-210}"
fi
cases="${CASES:-one serial three}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
check="$script_dir/latency/check_files.py"
picture_bytes=4096

[ -x "$cli" ] || { echo "hostile_memory: no lansong-cli at $cli" >&2; exit 1; }
for tool in curl python3 bc /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "hostile_memory: $tool is needed" >&2; exit 1; }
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

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
wait_for() {
    for _ in $(seq 100); do
        curl -s -o /dev/null "$1" && return 0
        sleep 0.1
    done
    echo "hostile_memory: no answer from $1" >&2
    return 1
}

# The pictures, descriptions and style sheets come from the benchmark site; the pages are
# files served as they are, each the site's item page with filler before its end: GBK text with
# ")" in it and a link every 64 KB, as a shop's page that never ends would have.
site_port="$(free_port)"
python3 "$script_dir/latency/site.py" "$site_port" "$site_port" "$tmp/site.log" "$picture_bytes" &
site_pid=$!
mkdir -p "$tmp/pages"
python3 - "$site_port" "$tmp/pages" "$page_mb" <<'EOF'
import sys
port, folder, megabytes = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
base = "http://127.0.0.1:%d" % port


def page(n, filler_bytes):
    mains = "".join('<li><img src="%s/p/i%d-m%d.jpg_60x60q90.jpg" /></li>\n' % (base, n, k)
                    for k in range(20))
    sheets = "".join('<link rel="stylesheet" href="%s/css/%d-%d.css" />\n' % (base, n, k)
                     for k in range(2))
    head = ("<html><head><title>宝贝%d-淘宝网</title>\n%s</head><body>\n"
            '<ul id="J_UlThumb">%s</ul>\n'
            '<script>var g_config = {"descUrl":"%s/desc/%d.js"};</script>\n'
            % (n, sheets, mains, base, n)).encode("gbk")
    tail = "</body></html>\n".encode("gbk")
    line = "<p>宝贝详情（说明）: 尺码 (S/M/L) 颜色 (红/蓝) 材质 (棉)</p>\n".encode("gbk")
    block = line * (65536 // len(line))
    with open("%s/%d.htm" % (folder, n), "wb") as out:
        out.write(head)
        left, k = filler_bytes, 0
        while left > 0:
            piece = block + ('<a href="%s/shop/%d.htm">店铺</a>\n' % (base, k)).encode("gbk")
            piece = piece[:left]
            out.write(piece)
            left -= len(piece)
            k += 1
        out.write(tail)


page(100, 0)
for n in (1, 2, 3):
    page(n, megabytes << 20)
EOF
pages_port="$(free_port)"
python3 -m http.server --bind 127.0.0.1 --directory "$tmp/pages" "$pages_port" >/dev/null 2>&1 &
pages_pid=$!
wait_for "http://127.0.0.1:$site_port/p/warm.jpg"
wait_for "http://127.0.0.1:$pages_port/100.htm"
page_kb=$(($(stat -c %s "$tmp/pages/1.htm") / 1024))

failed=0
# run NAME PARALLEL PAGES... (PARALLEL: a number, or `default` for none given): the peak in KB
# in `peak`, and the names of the pictures kept in $tmp/NAME.kept; returns 1, saying why, when
# the run went wrong.
run() {
    local name="$1" parallel="$2" status=0
    shift 2
    local arguments=()
    [ "$parallel" = default ] || arguments+=(--parallel "$parallel")
    for n in "$@"; do arguments+=("http://127.0.0.1:$pages_port/$n.htm?id=$n"); done
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    : >"$tmp/site.log"
    LC_ALL=C /usr/bin/time -f '%M' -o "$tmp/time" "$cli" -q -o "$tmp/out" "${arguments[@]}" \
        >"$tmp/run.log" 2>&1 || status=$?
    peak="$(tail -n 1 "$tmp/time")"
    if [ "$status" -ne 0 ]; then
        echo "  $name: exit status $status" >&2
        tail -n 3 "$tmp/run.log" | sed 's/^/    /' >&2
        return 1
    fi
    grep '^/p/' "$tmp/site.log" | sed 's/?.*//; s#.*/##' | sort -u >"$tmp/$name.served"
    if ! "$check" names "$tmp/out" "$picture_bytes" "$tmp/$name.served" >"$tmp/$name.kept"; then
        echo "  $name: a saved picture is not what the site served" >&2
        return 1
    fi
}

# What the same item keeps from a small page, with the item number taken out of the names.
kept_shape() { sed 's/^i[0-9]*-//' "$1" | sort; }
if ! run reference default 100; then
    echo "hostile_memory: the run on a small page failed" >&2
    exit 1
fi
reference="$(kept_shape "$tmp/reference.kept")"
small_peak="$peak"

# same NAME COUNT: whether the run kept COUNT times the pictures of the small page, alike.
same() {
    local expected
    expected="$(for _ in $(seq "$2"); do echo "$reference"; done | sort)"
    if [ "$(kept_shape "$tmp/$1.kept")" != "$expected" ]; then
        echo "  $1: kept $(wc -l <"$tmp/$1.kept") pictures, not those of the small page" >&2
        return 1
    fi
}

# report WHAT PER GOAL: the peak, as a multiple of the page, and what it adds to a small page's
# peak (the program's own constant; it weighs more on the short run's smaller pages).
report() {
    printf '  %-24s peak %7d KB = %.2fx %s (goal: under %sx); above a small page: %.2fx\n' \
        "$1" "$peak" "$(echo "$peak / $page_kb" | bc -l)" "$2" "$3" \
        "$(echo "($peak - $small_peak) / $page_kb" | bc -l)"
}

echo "peak memory of item pages of $page_kb KB (a page of a few KB peaks at $small_peak KB)," \
    "lansong-cli $cli"
if [[ " $cases " == *" one "* ]]; then
    if run one default 1 && same one 1; then
        report "one page" "the page" 1.3
    else
        failed=1
    fi
fi
if [[ " $cases " == *" serial "* ]]; then
    if run serial 1 1 && same serial 1; then
        report "one page, --parallel 1" "the page" 1.3
    else
        failed=1
    fi
fi
if [[ " $cases " == *" three "* ]]; then
    if run three default 1 2 3 && same three 3; then
        report "three pages" "one page" 1.5
    else
        failed=1
    fi
fi
exit "$failed"
