#!/bin/bash
# Pictures of every window the program builds, as a clerk sees them: Xvfb with the openbox
# window manager (title bars and frames included), a demo shop of one year (corvane-sql --demo)
# in a temporary folder, "admin" logged in. One picture per window, numbered in the order they opened.
# Usage: bash scripts/screenshot.sh [DIR] [WIDTHxHEIGHT]   (defaults: build/screenshots, 1366x768)
# DEMO_YEARS=N pictures a shop of N years instead.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="$(realpath -m "${1:-build/screenshots}")"
SIZE="${2:-1366x768}"
bash scripts/install-deps.sh >/dev/null
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel 2 --target corvane-shots corvane-sql copy_templates sample_workbook >/dev/null

APP="$(mktemp -d)"
trap 'rm -rf "$APP"' EXIT
cp build/bin/corvane-shots "$APP/"
cp -r build/bin/Qr "$APP/"
build/bin/corvane-sql --demo "$APP/data" --years "${DEMO_YEARS:-1}" >/dev/null
cp build/bin/sample.xls "$APP/"
mkdir -p "$OUT"
rm -f "$OUT"/[0-9][0-9]-*.png

cat > "$APP/inner.sh" <<'INNER'
#!/bin/bash
set -u
openbox &
WM=$!
sleep 1
"$1" "$2"
RC=$?
kill $WM
exit $RC
INNER
LANG=C.UTF-8 xvfb-run -a -s "-screen 0 ${SIZE}x24" bash "$APP/inner.sh" "$APP/corvane-shots" "$OUT"
echo "pictures: $OUT"
