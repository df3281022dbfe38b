#!/usr/bin/env bash
# lansong-cli on one item whose description names N pictures, then 4N (default 20,000 and
# 80,000), at --parallel 1 and at the default, from a loopback site without delay. Prints each
# run's wall and CPU seconds and, per --parallel, the ratio of the 4N run to the N run: linear
# work gives about 4, the goal is under 6. Each run must exit 0 and save every picture the
# description names, whole (bench/latency/check_files.py), and the offline description
# ("详情.html") with every picture's address turned into its file's. The script exits 1 when a
# goal it prints is missed.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/description_pictures_scale.sh
#
# Settings (environment): PICTURES=20000 (N), PARALLEL_VALUES="1 16",
# LANSONG_CLI=build/release/bin/lansong-cli, BENCH_SHORT=1 (N = 2,000).
set -euo pipefail

bench_name=description_pictures_scale
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
if [ -n "${BENCH_SHORT:-}" ]; then
    pictures="${PICTURES:-2000}"
else
    pictures="${PICTURES:-20000}"
fi
parallel_values="${PARALLEL_VALUES:-1 16}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
check="$script_dir/latency/check_files.py"

[ -x "$cli" ] || { echo "description_pictures_scale: no lansong-cli at $cli" >&2; exit 1; }
for tool in curl python3 bc /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "description_pictures_scale: $tool is needed" >&2; exit 1; }
done
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-description.XXXXXX")"
site_pid=""
cleanup() {
    [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
python3 "$script_dir/latency/site.py" "$port" "$port" /dev/null 64 &
site_pid=$!
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/p/warm.jpg" && break
    sleep 0.1
done

# run N PARALLEL: sets `wall` and `cpu`; returns 1, saying why, when the run went wrong.
run() {
    local n="$1" parallel="$2" status=0
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    LC_ALL=C /usr/bin/time -f '%e %U %S' -o "$tmp/time" "$cli" -q --parallel "$parallel" \
        --no-main --no-other -o "$tmp/out" "http://127.0.0.1:$port/many/$n.htm?id=$n" \
        >"$tmp/run.log" 2>&1 || status=$?
    read -r wall user system < <(tail -n 1 "$tmp/time")
    cpu="$(echo "$user + $system" | bc -l)"
    if [ "$status" -ne 0 ]; then
        echo "  $n pictures, --parallel $parallel: exit status $status" >&2
        tail -n 3 "$tmp/run.log" | sed 's/^/    /' >&2
        return 1
    fi
    local folder offline left
    # The site's description of n pictures names m<n>-d0.jpg ... (bench/latency/site_pages.py).
    seq 0 $((n - 1)) | sed "s/^/m$n-d/; s/\$/.jpg/" >"$tmp/names"
    if ! "$check" pictures "$tmp/out" 64 "$tmp/names" 2>"$tmp/check.log"; then
        echo "  $n pictures, --parallel $parallel: not the pictures the description names:" >&2
        sed 's/^/    /' "$tmp/check.log" >&2
        return 1
    fi
    folder="$(find "$tmp/out" -type d -name '宝贝描述' | head -n 1)"
    offline="$folder/详情.html"
    left="$(grep -o "http://127.0.0.1:$port/p/" "$offline" | wc -l || true)"
    if [ ! -f "$offline" ] || [ "$left" -ne 0 ]; then
        echo "  $n pictures, --parallel $parallel: $left addresses left in 详情.html" >&2
        return 1
    fi
}

echo "description of N and 4N pictures (N = $pictures), lansong-cli $cli"
for parallel in $parallel_values; do
    times=""
    if run "$pictures" "$parallel"; then
        small_wall="$wall" small_cpu="$cpu"
        if run "$((pictures * 4))" "$parallel"; then
            times="$(ratio "$wall" "$small_wall")"
            printf '  --parallel %-3s %6d: %7.2f s (cpu %7.2f s)   %6d: %7.2f s (cpu %7.2f s)   ratio %s (cpu %s)\n' \
                "$parallel" "$pictures" "$small_wall" "$small_cpu" "$((pictures * 4))" "$wall" "$cpu" \
                "${times:-none}" "$(ratio "$cpu" "$small_cpu")"
        fi
    fi
    goal "4N / N pictures, --parallel $parallel: time" "$times" 6
done
goals_end
