#!/usr/bin/env bash
# Installs GlimWaver's wake-alarm helper root-owned with its polkit action, so
# the "Sleep/Wake computer" option can set the computer's wake alarm. Needs
# root (sudo is asked without a prompt); without it this says how and goes
# on: the program then explains in its permission window what is missing.
# Usage: scripts/install-wake-helper.sh BUILD_DIR
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
helper="$build/src/sleepwake/helper/glimwaver-wakealarm"
policy="$here/share/polkit/io.glimwaver.wakealarm.policy"
target=/usr/local/libexec/glimwaver/glimwaver-wakealarm
actions=/usr/share/polkit-1/actions/io.glimwaver.wakealarm.policy

[ -x "$helper" ] || { echo "install-wake-helper: $helper is not built" >&2; exit 0; }
if cmp -s "$helper" "$target" 2>/dev/null && cmp -s "$policy" "$actions" 2>/dev/null; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "GlimWaver: the wake-alarm helper is not installed (it needs root). To let the computer" >&2
  echo "  sleep and wake with the sleep timer, run as root: $0 $build" >&2
  exit 0
fi
"${sudo[@]}" install -d -o root -g root -m 0755 "$(dirname "$target")"
"${sudo[@]}" install -o root -g root -m 0755 "$helper" "$target"
if [ -d "$(dirname "$actions")" ]; then
  "${sudo[@]}" install -o root -g root -m 0644 "$policy" "$actions"
fi
