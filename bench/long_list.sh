#!/usr/bin/env bash
# lansong-cli's peak memory and the size of its job record on long lists (/usr/bin/time -f %M):
#
# failing   LINES direct picture lines of 33 bytes each (1,000,000: a 33 MB list) to a port no
#           server listens on, with --retries 0, so every line fails at once; then the same job
#           continued. Goals: each run peaks under 3x the list beyond the peak of a job of one
#           such line (and under 3x the list itself, for a list of 30 MB or more), and the
#           record is at most 1.5x the list.
# saved     SAVED direct picture lines from the benchmark site (latency/site.py, no delay), each
#           a picture of PICTURE_BYTES saved: the record, which holds each file's size and
#           digest, is at most 1.5x the list; the peak is under 3x the list beyond a one-line
#           job's.
#
# Every run must end with the exit status its case gives (1 for failing, 0 for saved) and, for
# saved, with every picture on disk. A goal missed, or a run that went wrong, makes the script
# exit 1 after it has printed every figure (bench/common.sh's goals).
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release -j2 --target lansong-cli
#   bench/long_list.sh
#
# Settings (environment): LINES=1000000, SAVED=100000, PICTURE_BYTES=1024,
# CASES="failing saved", LANSONG_CLI=build/release/bin/lansong-cli, BENCH_SHORT=1 (LINES=100000,
# SAVED=10000).
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
if [ -n "${BENCH_SHORT:-}" ]; then
    lines="${LINES:-100000}"
    saved="${SAVED:-10000}"
else
    lines="${LINES:-1000000}"
    saved="${SAVED:-100000}"
fi
picture_bytes="${PICTURE_BYTES:-1024}"
cases="${CASES:-failing saved}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"

bench_name=long_list
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
[ -x "$cli" ] || bench_die "no lansong-cli at $cli (build it, or set LANSONG_CLI)"
[[ "$lines" =~ ^[1-9][0-9]*$ && "$lines" -le 1000000 ]] || bench_die "LINES must be 1..1000000"
[[ "$saved" =~ ^[1-9][0-9]*$ && "$saved" -le 1000000 ]] || bench_die "SAVED must be 1..1000000"
for tool in python3 curl /usr/bin/time; do
    command -v "$tool" >/dev/null || bench_die "$tool is needed"
done
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-long-list.XXXXXX")"
site_pid=""
cleanup() {
    [ -n "$site_pid" ] && kill "$site_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# run STATUS OUT ARGS...: lansong-cli, its peak in KB left in `peak`; its exit must be STATUS.
run() {
    local want="$1" out="$2"
    shift 2
    local status=0
    /usr/bin/time -o "$out.time" -f %M "$cli" -q "$@" >"$out.out" 2>"$out.err" || status=$?
    peak=$(tail -1 "$out.time")
    if [ "$status" -ne "$want" ]; then
        echo "long_list: lansong-cli $* ended with $status, not $want:" >&2
        tail -5 "$out.err" >&2
        case_failed "lansong-cli ended with $want"
    fi
}
job_folder() { find "$1" -mindepth 1 -maxdepth 1 -type d | head -1; }
# check_peak NAME PEAK_KB BASE_KB LIST_BYTES
check_peak() {
    goal "$1: (peak - one line's) / list" "$(ratio $((($2 - $3) * 1024)) "$4")" 3
    if [ "$4" -ge 30000000 ]; then
        goal "$1: peak / list" "$(ratio $(($2 * 1024)) "$4")" 3
    fi
}

if [[ " $cases " == *" failing "* ]]; then
    list="$tmp/failing.txt"
    seq -f "http://127.0.0.1:1/p/%07g.jpg" 1 "$lines" >"$list"
    list_bytes=$(stat -c %s "$list")
    mkdir "$tmp/failing" "$tmp/one"
    echo "failing: $lines lines, $list_bytes bytes"
    run 1 "$tmp/one-run" --retries 0 -o "$tmp/one" "$(head -1 "$list")"
    base=$peak
    run 1 "$tmp/failing-run" --retries 0 -o "$tmp/failing" -i "$list"
    failing=$peak
    job="$(job_folder "$tmp/failing")"
    record=$(stat -c %s "$job/.lansong-job")
    check_peak "run" "$failing" "$base" "$list_bytes"
    goal "record / list" "$(ratio "$record" "$list_bytes")" 1.5
    run 1 "$tmp/failing-again" --retries 0 --continue="$job"
    again=$peak
    check_peak "continued" "$again" "$base" "$list_bytes"
    echo "  (peak $((failing / 1024)) MB, continued $((again / 1024)) MB, one line $((base / 1024)) MB," \
        "record $((record / 1024)) KB, list $((list_bytes / 1024)) KB)"
    rm -rf "$tmp/failing"
fi

if [[ " $cases " == *" saved "* ]]; then
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    python3 "$script_dir/latency/site.py" "$port" "$port" "$tmp/site.log" "$picture_bytes" \
        >"$tmp/site.out" 2>&1 &
    site_pid=$!
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$port/p/1.jpg" && break
        sleep 0.1
    done
    list="$tmp/saved.txt"
    seq -f "http://127.0.0.1:$port/p/%07g.jpg" 1 "$saved" >"$list"
    list_bytes=$(stat -c %s "$list")
    mkdir "$tmp/saved" "$tmp/saved-one"
    echo "saved: $saved lines, $list_bytes bytes, pictures of $picture_bytes bytes"
    run 0 "$tmp/saved-one-run" -o "$tmp/saved-one" "$(head -1 "$list")"
    base=$peak
    run 0 "$tmp/saved-run" -o "$tmp/saved" -i "$list"
    job="$(job_folder "$tmp/saved")"
    record=$(stat -c %s "$job/.lansong-job")
    pictures=$(find "$job" -maxdepth 1 -type f -name '*.jpg' -size "${picture_bytes}c" | wc -l)
    if [ "$pictures" -ne "$saved" ]; then
        echo "long_list: $pictures of $saved pictures saved whole" >&2
        case_failed "every picture saved whole"
    fi
    goal "record / list" "$(ratio "$record" "$list_bytes")" 1.5
    check_peak "run" "$peak" "$base" "$list_bytes"
    echo "  (peak $((peak / 1024)) MB, one line $((base / 1024)) MB, record $((record / 1024)) KB," \
        "list $((list_bytes / 1024)) KB)"
fi

goals_end
