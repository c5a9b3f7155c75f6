#!/usr/bin/env bash
# Takes docs/images/preview.png: vireo-server's preview window on the demo show, under Xvfb,
# with the program "Product film" on stage and its film replaced by a demo picture. Needs the
# default build (vireo-server, vireo-ctl) and what scripts/install-deps.sh installs (Xvfb,
# xwininfo, ffmpeg, which grabs the screen).
#   TCP_PORT, UDP_PORT   the server's ports (default 27613, 27614)
set -euo pipefail
cd "$(dirname "$0")/.."

# The screen is the window's size: without a window manager it sits at the top left, undecorated.
if [ -z "${PREVIEW_SCREENSHOT_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 960x540x24 -nolisten tcp" \
    env PREVIEW_SCREENSHOT_DISPLAY=1 "$0" "$@"
fi

tcp=${TCP_PORT:-27613}
udp=${UDP_PORT:-27614}
out=docs/images/preview.png
ctl=(build/default/apps/vireo-ctl/vireo-ctl --tcp-port "$tcp")
log=$(mktemp)

# Waits up to ten seconds for the command to succeed.
wait_for() {
  for _ in $(seq 100); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "preview-screenshot: gave up waiting for: $*" >&2
  cat "$log" >&2
  return 1
}
window_titled() {
  xwininfo -root -tree | grep -qF "\"vireo-server — $1\""
}

env -u CI -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM build/default/apps/vireo-server/vireo-server \
  --tcp-port "$tcp" --udp-port "$udp" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$log"' EXIT

wait_for grep -q "preview window shown" "$log"
wait_for grep -q "instance: TCP" "$log"
"${ctl[@]}" play 2
"${ctl[@]}" replace 0 20005
wait_for window_titled "Product film"
# The stage is drawn ten times a second: let a few drawings reach the window.
sleep 0.5
mkdir -p "$(dirname "$out")"
ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 960x540 -i "$DISPLAY" \
  -frames:v 1 -pix_fmt rgb24 "$out"
echo "preview-screenshot: wrote $out"
