#!/usr/bin/env bash
# Runs a window test program on a private X server of the given size
# (Xvfb, its own display number, no TCP) with the openbox window manager,
# so that the program's windows get a real frame:
#   run_under_openbox.sh 1280x800 program [arguments]
# Exits 77 (the test is skipped) when Xvfb, openbox, xprop or xwininfo is
# missing.
set -u
size="$1"
shift
for tool in Xvfb openbox xprop xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (packages xvfb, openbox, x11-utils)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if ! [ -s "$work/display" ]; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

HOME="$work" openbox >"$work/openbox.log" 2>&1 &
wm=$!
# openbox is ready when it announces itself on the root window
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "openbox did not start:"; cat "$work/openbox.log"
  exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
rc=$?
cleanup
trap - EXIT
exit "$rc"
