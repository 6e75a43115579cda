#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the game: in a window where a
# display is there (DISPLAY or WAYLAND_DISPLAY), otherwise headless for two seconds of game
# time, writing the last frame to a PNG (PENNIVO_SCREENSHOT, default build/screenshot.png).
# Extra arguments go to pennivo (see `pennivo --help`).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/pennivo" --resources "$root/Resources" "$@"
fi
shot="${PENNIVO_SCREENSHOT:-$build_dir/screenshot.png}"
echo "play: no display here; running headless and writing the last frame to $shot"
"$build_dir/pennivo" --resources "$root/Resources" --headless --frames 120 --screenshot "$shot" "$@"
echo "play: screenshot written to $shot"
