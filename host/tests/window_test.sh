#!/bin/sh
# Opens the real window under Xvfb in self-test mode and expects its "selftest: ok" line: first on
# the stand-in page (bridge and openers), then on the front end when one is embedded (core, 3D view
# and evaluation worker started under the policy).
set -eu
exe=$1
page_dir=${2:-}
work=$(mktemp -d)
# WebKit's helper processes may still be writing their caches for a moment after the exit.
cleanup() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$work" 2>/dev/null && return 0
    sleep 0.2
  done
  return 0
}
trap cleanup EXIT

# A throwaway user: no settings daemon, no stored page data, nothing from the caller's session.
mkdir -p "$work/home" "$work/data" "$work/cache" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
# xdg-open is replaced by a recorder of its arguments, and the manual by an empty file.
mkdir -p "$work/bin" "$work/resources/manual"
: >"$work/resources/manual/VoduvaRarari-Manual.pdf"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s|%s\n' "\$#" "\$1" >>"$work/opened"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" VARKEL_RESOURCE_DIR="$work/resources"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 MESA_SHADER_CACHE_DISABLE=true VARKEL_HOST_SELFTEST=1
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

status=0
timeout -k 10 120 xvfb-run -a "$exe" >"$work/out" 2>"$work/err" || status=$?
grep '^selftest:' "$work/out" || true
if [ "$status" -ne 0 ] || ! grep -qx 'selftest: ok' "$work/out"; then
  echo "FAIL: exit $status"
  tail -n 40 "$work/out" "$work/err"
  exit 1
fi
[ -d "$work/data/voduvararari" ] || { echo "FAIL: no page data folder"; exit 1; }

# The openers run detached; give them a moment to write.
for _ in $(seq 50); do
  [ "$(cat "$work/opened" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
# One argument each, exactly as the page sent it; the two may finish in either order.
expected="1|$work/resources/manual/VoduvaRarari-Manual.pdf
1|https://wa.me/5491100000000?text=a;\$(id)"
if [ "$(sort "$work/opened" 2>/dev/null)" != "$(printf '%s\n' "$expected" | sort)" ]; then
  echo "FAIL: xdg-open got:"
  cat "$work/opened" 2>/dev/null
  exit 1
fi
passed=2

if [ -n "$page_dir" ] && [ -f "$page_dir/index.html" ]; then
  status=0
  # The layout view's SVG export is saved through the real dialog, accepted as offered: the
  # suggested name in the folder the dialog opens in, the program's working folder.
  mkdir -p "$work/saved"
  (cd "$work/saved" && VARKEL_HOST_SELFTEST=page VARKEL_SELFTEST_SAVE=accept \
    timeout -k 10 160 xvfb-run -a "$exe" >"$work/page-out" 2>"$work/page-err") || status=$?
  grep '^selftest:' "$work/page-out" || true
  if [ "$status" -ne 0 ] || ! grep -qx 'selftest: ok' "$work/page-out"; then
    echo "FAIL: front end, exit $status"
    tail -n 40 "$work/page-out" "$work/page-err"
    exit 1
  fi
  # Console messages go to standard output in self-test mode: any refusal by the policy shows there.
  if grep -i 'content security policy\|refused to' "$work/page-out"; then
    echo "FAIL: the policy refused something the front end needs"
    exit 1
  fi
  saved="$work/saved/prueba-mdf-3-mm-plancha-1.svg"
  if [ ! -s "$saved" ] || ! grep -q '<g id="corte"' "$saved"; then
    echo "FAIL: the sheet was not saved through the dialog"
    find "$work" -name "prueba-mdf-3-mm-plancha-1.svg"
    exit 1
  fi
  if command -v xmllint >/dev/null && ! xmllint --noout "$saved"; then
    echo "FAIL: the saved sheet is not well-formed XML"
    exit 1
  fi
  passed=$((passed + 1))
fi
echo "$passed passed, 0 failed"
