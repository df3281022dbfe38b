#!/usr/bin/env bash
# lansong-cli against curl over https, on a loopback nginx (Debian's nginx-light, started here
# with a certificate made here by openssl) behind the delay proxy (bench/latency), so that every
# connection pays a real network's round trips for its handshake. Each case runs lansong-cli,
# `curl -Z --parallel-max 16 --http1.1` and curl's HTTP/2 in turn (A B C A B C ...), checks every
# run's exit status and files against the site's own set (bench/latency/site_pages.py), and
# prints the medians, the ratios of the medians of each round and, from nginx's log, the
# connections each made and how many of their TLS handshakes were full (not resumed).
#
# pictures  PICTURES direct picture lines at a DELAY_MS-each-way round trip; goals against curl
#           --http1.1: time within 1.05x, CPU within 1.5x
# zero      the same pictures without the proxy; goal: time within 1.3x of curl --http1.1
# items     ITEMS item pages, the default job (data package on), against curl on the addresses
#           their lines fetch (from the site's pages, each once); goal: within 1.15x of curl
#           --http1.1
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release && \
#       cmake --build build/release --target lansong-cli
#   bench/https_vs_curl.sh
#
# Settings (environment): ROUNDS=3, DELAY_MS=25 (each way), PICTURES=200, PICTURE_BYTES=20480,
# ITEMS=20, CASES="pictures zero items", LANSONG_CLI=build/release/bin/lansong-cli,
# BENCH_SHORT=1 (one round), KEEP_TEMP=1 (keep the site, nginx's configuration and logs).
set -euo pipefail

bench_name=https_vs_curl
script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo_root="$(cd "$script_dir/.." && pwd)"
# shellcheck source=bench/common.sh
source "$script_dir/common.sh"
if [ -n "${BENCH_SHORT:-}" ]; then
    rounds="${ROUNDS:-1}"
else
    rounds="${ROUNDS:-3}"
fi
delay="${DELAY_MS:-25}"
pictures="${PICTURES:-200}"
picture_bytes="${PICTURE_BYTES:-20480}"
items="${ITEMS:-20}"
cases="${CASES:-pictures zero items}"
cli="${LANSONG_CLI:-$repo_root/build/release/bin/lansong-cli}"
check="$script_dir/latency/check_files.py"

[ -x "$cli" ] || bench_die "no lansong-cli at $cli"
for tool in curl python3 openssl; do
    command -v "$tool" >/dev/null || bench_die "$tool is needed"
done
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
unset CURL_CA_BUNDLE SSL_CERT_FILE SSL_CERT_DIR
ensure_nginx || bench_die "could not install nginx-light"
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/lansong-https.XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${KEEP_TEMP:-}" ]; then echo "$bench_name: kept $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# nginx's workers drop root, so they must be able to read the site.
chmod 755 "$tmp"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null
nginx_port="$(free_port)"
proxy_port="$(free_port)"
site="$tmp/site"
python3 "$script_dir/latency/static_site.py" "$site" "https://127.0.0.1:$proxy_port" \
    "$picture_bytes" "$items" "$pictures"
chmod -R a+rX "$site"

mkdir -p "$tmp/nginx"
log="$tmp/nginx/access.log"
cat >"$tmp/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 2;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log warn;
events { worker_connections 1024; }
http {
    log_format bench '\$connection \$connection_requests \$ssl_session_reused \$server_protocol';
    access_log $log bench;
    client_body_temp_path $tmp/nginx/body;
    proxy_temp_path $tmp/nginx/proxy;
    fastcgi_temp_path $tmp/nginx/fastcgi;
    uwsgi_temp_path $tmp/nginx/uwsgi;
    scgi_temp_path $tmp/nginx/scgi;
    types { image/jpeg jpg; image/png png; text/css css; text/html htm; application/javascript js; }
    default_type application/octet-stream;
    sendfile on;
    keepalive_timeout 65s;
    keepalive_requests 100000;
    ssl_certificate $tmp/cert.pem;
    ssl_certificate_key $tmp/key.pem;
    ssl_session_cache shared:bench:10m;
    server {
        listen 127.0.0.1:$nginx_port ssl http2;
        root $site;
    }
}
CONF
"$nginx_bin" -p "$tmp/nginx" -e "$tmp/nginx/error.log" -c "$tmp/nginx/nginx.conf" &
pids+=($!)
python3 "$script_dir/latency/delay_proxy.py" "$proxy_port" "$nginx_port" "$delay" &
pids+=($!)
for _ in $(seq 100); do
    curl -s -o /dev/null --cacert "$tmp/cert.pem" "https://127.0.0.1:$proxy_port/p/1.jpg" && break
    sleep 0.1
done
curl -s -f -o /dev/null --cacert "$tmp/cert.pem" "https://127.0.0.1:$proxy_port/p/1.jpg" ||
    bench_die "nginx does not answer over https (see $tmp/nginx/error.log)"

# From nginx's log of one run: connections, and their handshakes that were full.
connections() {
    awk '{ if (!($1 in seen)) { seen[$1] = 1; n++; if ($3 != "r") full++ } }
         END { printf "%d %d", n, full }' "$log"
}

# run LABEL COMMAND CHECK: COMMAND (a bash string; $OUT an empty folder), then CHECK; sets
# wall, cpu, conns and full; returns 1, saying why, when the command failed or its files are
# wrong.
run() {
    local label="$1" command="$2" check_command="$3" status=0
    rm -rf "$tmp/out" && mkdir -p "$tmp/out"
    : >"$log"
    OUT="$tmp/out" python3 "$script_dir/latency/timed.py" "$tmp/time" "$command" \
        >"$tmp/run.log" 2>&1 || status=$?
    read -r wall user system <"$tmp/time"
    cpu="$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.4f", u + s }')"
    read -r conns full < <(connections)
    run_passed "$label" "$status" "$check_command"
}

# compare NAME LIST CURL_CONFIG OURS_CHECK CURL_CHECK: the three clients in turn, ROUNDS
# times; prints the medians and ratios and sets `wall_ratio` and `cpu_ratio` (lansong-cli
# against curl --http1.1; empty when a run failed).
compare() {
    local name="$1" list="$2" config="$3" ours_check="$4" curl_check="$5" r k failed=""
    local labels=(lansong-cli "curl --http1.1" "curl --http2")
    local commands=("'$cli' -q --ca-file '$tmp/cert.pem' -o \"\$OUT\" -i '$list'"
        "curl -s -S --fail -Z --parallel-max 16 --http1.1 --cacert '$tmp/cert.pem' -K '$config'"
        "curl -s -S --fail -Z --parallel-max 16 --http2 --cacert '$tmp/cert.pem' -K '$config'")
    local checks=("$ours_check" "$curl_check" "$curl_check")
    declare -A walls cpus links fulls
    local wr=() cr=()
    for ((r = 0; r < rounds; r++)); do
        for ((k = 0; k < 3; k++)); do
            local c=$(((k + r) % 3))
            if run "${labels[$c]}" "${commands[$c]}" "${checks[$c]}"; then
                walls[$c]+="$wall " cpus[$c]+="$cpu " links[$c]="$conns" fulls[$c]="$full"
                eval "round_wall_$c=$wall round_cpu_$c=$cpu"
            else
                failed=1
                eval "round_wall_$c= round_cpu_$c="
            fi
        done
        wr+=("$(ratio "$round_wall_0" "$round_wall_1")")
        cr+=("$(ratio "$round_cpu_0" "$round_cpu_1")")
    done
    wall_ratio="" cpu_ratio=""
    if [ -n "$failed" ]; then
        echo "$name: NO RATIO, a run failed (see above)"
        return 0
    fi
    for ((c = 0; c < 3; c++)); do
        # shellcheck disable=SC2086
        printf '%-9s %-16s %7.3f s  cpu %6.3f s  %3s connections, %3s full handshakes\n' "$name" \
            "${labels[$c]}" "$(median ${walls[$c]})" "$(median ${cpus[$c]})" "${links[$c]}" \
            "${fulls[$c]}"
    done
    local empty=""
    for value in "${wr[@]}" "${cr[@]}"; do [ -z "$value" ] && empty=1; done
    if [ -n "$empty" ]; then
        echo "$name: NO RATIO, a figure of curl was zero"
        return 0
    fi
    wall_ratio="$(median "${wr[@]}")"
    cpu_ratio="$(median "${cr[@]}")"
    # shellcheck disable=SC2086
    printf '%-9s lansong-cli / curl --http1.1: time %.2fx, cpu %.2fx; / curl --http2: time %.2fx\n' \
        "$name" "$wall_ratio" "$cpu_ratio" \
        "$(ratio "$(median ${walls[0]})" "$(median ${walls[2]})")"
}

# A curl config for the paths of a file, each to $OUT/uN; and its manifest for the check.
curl_config() {
    awk -v b="$2" -v out="$tmp/out" '{print "url = \"" b $0 "\"\noutput = \"" out "/u" NR "\""}' "$1"
}
manifest() { awk '{print "u" NR "\t" $0}' "$1"; }

echo "https on nginx $("$nginx_bin" -v 2>&1 | sed 's/.*\///'), round trip $((2 * delay)) ms" \
    "(zero: none), $rounds rounds each"

seq "$pictures" | sed 's#.*#/p/&.jpg#' >"$tmp/pictures.paths"
sed 's#.*/##' "$tmp/pictures.paths" >"$tmp/pictures.names"
manifest "$tmp/pictures.paths" >"$tmp/pictures.manifest"
pictures_check="'$check' pictures \"\$OUT\" $picture_bytes '$tmp/pictures.names'"
curl_pictures_check="'$check' fetched \"\$OUT\" $picture_bytes '$tmp/pictures.manifest' '$site'"
if [[ " $cases " == *" pictures "* ]]; then
    sed "s#^#https://127.0.0.1:$proxy_port#" "$tmp/pictures.paths" >"$tmp/pictures.txt"
    curl_config "$tmp/pictures.paths" "https://127.0.0.1:$proxy_port" >"$tmp/pictures.curl"
    compare pictures "$tmp/pictures.txt" "$tmp/pictures.curl" "$pictures_check" \
        "$curl_pictures_check"
    goal "pictures at $((2 * delay)) ms: time / curl --http1.1" "$wall_ratio" 1.05
    goal "pictures at $((2 * delay)) ms: cpu / curl --http1.1" "$cpu_ratio" 1.5
fi
if [[ " $cases " == *" zero "* ]]; then
    sed "s#^#https://127.0.0.1:$nginx_port#" "$tmp/pictures.paths" >"$tmp/zero.txt"
    curl_config "$tmp/pictures.paths" "https://127.0.0.1:$nginx_port" >"$tmp/zero.curl"
    compare zero "$tmp/zero.txt" "$tmp/zero.curl" "$pictures_check" "$curl_pictures_check"
    goal "pictures without delay: time / curl --http1.1" "$wall_ratio" 1.3
fi
if [[ " $cases " == *" items "* ]]; then
    for n in $(seq "$items"); do echo "https://127.0.0.1:$proxy_port/item/$n.htm?id=$n"; done \
        >"$tmp/items.txt"
    python3 "$script_dir/latency/expected.py" pictures 1 "$items" https >"$tmp/items.names"
    python3 "$script_dir/latency/expected.py" paths 1 "$items" https >"$tmp/items.paths"
    curl_config "$tmp/items.paths" "https://127.0.0.1:$proxy_port" >"$tmp/items.curl"
    manifest "$tmp/items.paths" >"$tmp/items.manifest"
    compare items "$tmp/items.txt" "$tmp/items.curl" \
        "'$check' pictures \"\$OUT\" $picture_bytes '$tmp/items.names' &&
         [ \$(find \"\$OUT\" -name '*.csv' | wc -l) -ge 1 ]" \
        "'$check' fetched \"\$OUT\" $picture_bytes '$tmp/items.manifest' '$site'"
    goal "$items items at $((2 * delay)) ms: time / curl --http1.1" "$wall_ratio" 1.15
fi
goals_end
