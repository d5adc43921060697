#!/bin/sh
# Serves the page without a window and checks status, types, policy, 404 and a foreign Host.
set -eu
exe=$1
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Prints the address once listening; waits at most 10 s for it.
start() {
  : >"$work/out"
  "$@" >"$work/out" 2>"$work/err" &
  server=$!
  for _ in $(seq 100); do
    address=$(head -n1 "$work/out")
    [ -n "$address" ] && return 0
    sleep 0.1
  done
  cat "$work/err"
  fail "no address printed by: $*"
}

stop() { kill "$server"; wait "$server" 2>/dev/null || true; server=; }

# status, content type and policy of one path
probe() {
  curl -s --path-as-is -o /dev/null -m 5 -D "$work/headers" -w '%{http_code}' "$@"
}
header() { grep -i "^$1:" "$work/headers" | cut -d' ' -f2- | tr -d '\r'; }

policy_prefix="default-src 'self'; script-src 'self' 'wasm-unsafe-eval';"
passed=0
check() {  # path status content-type
  status=$(probe "${address}${1#/}")
  [ "$status" = "$2" ] || fail "$1: status $status, expected $2"
  type=$(header Content-Type)
  [ "$type" = "$3" ] || fail "$1: Content-Type '$type', expected '$3'"
  case "$(header Content-Security-Policy)" in
    "$policy_prefix"*) ;;
    *) fail "$1: no content security policy" ;;
  esac
  [ "$(header X-Content-Type-Options)" = nosniff ] || fail "$1: no nosniff"
  passed=$((passed + 1))
}

VARKEL_HOST_SELFTEST=1 start "$exe" --serve 0
case "$address" in http://127.0.0.1:*/) ;; *) fail "address '$address'" ;; esac
check / 200 "text/html; charset=utf-8"
check /index.html 200 "text/html; charset=utf-8"
check /main.js 200 "text/javascript; charset=utf-8"
check /style.css 200 "text/css; charset=utf-8"
check /worker.js 200 "text/javascript; charset=utf-8"
check /missing.js 404 "text/plain; charset=utf-8"

port=${address#http://127.0.0.1:}
port=${port%/}
status=$(probe -H "Host: evil.example:$port" "$address")
[ "$status" = 421 ] || fail "foreign Host answered $status"
passed=$((passed + 1))
status=$(probe -X POST "$address")
[ "$status" = 405 ] || fail "POST answered $status"
passed=$((passed + 1))
stop

# Without a display the program serves instead of failing.
start env -u DISPLAY -u WAYLAND_DISPLAY "$exe"
case "$address" in http://127.0.0.1:*/) ;; *) fail "fallback address '$address'" ;; esac
status=$(probe "$address")
[ "$status" = 200 ] || fail "fallback served $status"
passed=$((passed + 1))
stop

echo "$passed passed, 0 failed"
