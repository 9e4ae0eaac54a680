#!/bin/bash
# Takes a screenshot of the program under Xvfb: a fresh default database in a temporary
# folder, "admin" logged in with an empty password, the main window on screen.
# Usage: bash scripts/screenshot.sh [OUT.png]   (default: build/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="$(realpath -m "${1:-build/screenshot.png}")"
export DEBIAN_FRONTEND=noninteractive
SUDO=""; if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
bash scripts/install-deps.sh >/dev/null
$SUDO apt-get install -y --no-install-recommends x11-apps xdotool imagemagick >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)" --target corvane copy_templates >/dev/null

APP="$(mktemp -d)"
trap 'rm -rf "$APP"' EXIT
cp build/bin/corvane "$APP/"
cp -r build/bin/Qr "$APP/"

cat > "$APP/inner.sh" <<'INNER'
#!/bin/bash
set -u
"$1" &
PID=$!
W=""
for i in $(seq 1 60); do
  sleep 0.5
  W=$(xdotool search --name "登录" 2>/dev/null | head -1 || true)
  [ -n "$W" ] && break
done
[ -n "$W" ] || { echo "no login window" >&2; kill $PID; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$W")"
# Xvfb has no window manager: click into the operator field, type, click "确定".
xdotool mousemove $((X + WIDTH / 2)) $((Y + 60)) click 1
xdotool type admin
xdotool mousemove $((X + 242)) $((Y + 116)) click 1
sleep 4
xwd -root -silent | convert xwd:- "$2"
kill $PID
INNER
LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" bash "$APP/inner.sh" "$APP/corvane" "$OUT"
echo "screenshot: $OUT"
