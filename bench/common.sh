# Shell helpers of the end-to-end benchmarks, sourced by each script after it set `bench_name`.
#
# Goals: `goal` prints whether a figure met its goal and remembers a miss; `goals_end` says how
# many were missed and gives the script's exit status (1 when any was). With BENCH_GOALS set to
# a file, each goal's line is added there too, so that `make bench` can say which goals held.

goals_missed=0

bench_die() {
    echo "$bench_name: $*" >&2
    exit 1
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{a[NR]=$1} END {if (NR) print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# ratio A B: A / B to three places; nothing when either is missing or B is zero (no ratio is
# made from a figure too small to measure).
ratio() {
    awk -v a="${1:-}" -v b="${2:-}" 'BEGIN { if (a != "" && b != "" && b + 0 > 0) printf "%.3f", a / b }'
}

# goal WHAT VALUE LIMIT [at-least]: VALUE must be at most LIMIT (or at least, with at-least);
# an empty VALUE is a figure that could not be had, and misses its goal.
goal() {
    local what="$1" value="${2:-}" limit="$3" direction="${4:-at-most}" verdict
    if [ -z "$value" ]; then
        verdict="MISSED (no figure)"
    elif awk -v v="$value" -v l="$limit" -v d="$direction" \
        'BEGIN { exit !(d == "at-least" ? v + 0 >= l + 0 : v + 0 <= l + 0) }'; then
        verdict="held"
    else
        verdict="MISSED"
    fi
    local sign="<="
    [ "$direction" = at-least ] && sign=">="
    local line
    line="$(printf 'goal %-22s %-58s %8s (%s %s): %s' "$bench_name" "$what" "${value:-none}" "$sign" \
        "$limit" "$verdict")"
    echo "$line"
    [ -n "${BENCH_GOALS:-}" ] && echo "$line" >>"$BENCH_GOALS"
    [ "$verdict" = held ] || goals_missed=$((goals_missed + 1))
    return 0
}

# A step the script could not take (a run failed, a file was wrong): a goal missed without a
# figure, said once.
# run_passed LABEL STATUS CHECK: whether a run into $tmp/out counts: its exit status was 0
# and CHECK (a bash string, $OUT the run's folder) finds the files the site served; otherwise
# says why (the end of $tmp/run.log, or CHECK's complaint) and fails.
run_passed() {
    local label="$1" status="$2" check_command="$3"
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

case_failed() {
    goal "$1" "" "${2:-0}"
}

goals_end() {
    if [ "$goals_missed" -gt 0 ]; then
        echo "$bench_name: $goals_missed goal(s) missed" >&2
        return 1
    fi
    return 0
}

# nginx-light from Debian, installed with apt-get when missing; its own service is kept from
# starting, since each script runs its own.
ensure_nginx() {
    command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] && return 0
    echo "$bench_name: installing nginx-light" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    local policy_added="" rc=0
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
        $sudo chmod 755 /usr/sbin/policy-rc.d
        policy_added=1
    fi
    $sudo apt-get install -y -qq --no-install-recommends nginx-light || rc=$?
    [ -n "$policy_added" ] && $sudo rm -f /usr/sbin/policy-rc.d
    return "$rc"
}
