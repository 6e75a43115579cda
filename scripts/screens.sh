#!/usr/bin/env bash
# Renders every built screen to PNG at 720 × 960 and 1536 × 2048 into OUT_DIR
# (OUT_DIR/<screen>-<width>x<height>.png), through the game's own code off-screen (EGL).
# The screens are listed in tools/screens/Screens.cpp. Extra arguments: screen names to
# render only those.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
out="${1:?usage: scripts/screens.sh OUT_DIR [SCREEN...]}"
shift
mkdir -p "$out"
cmake --build "$build_dir" --target pennivo_screens >/dev/null
tool="$build_dir/pennivo_screens"
# Mesa draws on the CPU; a few threads are plenty for still pictures.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
if [ $# -gt 0 ]; then names=("$@"); else mapfile -t names < <("$tool" --list); fi
status=0
for size in 720x960 1536x2048; do
  w="${size%x*}"; h="${size#*x}"
  for name in "${names[@]}"; do
    file="$out/$name-$size.png"
    if "$tool" --screen "$name" --width "$w" --height "$h" --out "$file" --resources "$root/Resources" \
        >"$out/$name-$size.log" 2>&1; then
      echo "screens: $file"
    else
      echo "screens: $name at $size failed (see $out/$name-$size.log)" >&2
      status=1
    fi
  done
done
exit $status
