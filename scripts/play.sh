#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/pennivo" --resources "$root/Resources" "$@"
