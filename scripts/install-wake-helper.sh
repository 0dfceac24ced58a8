#!/usr/bin/env bash
# Installs GlimWaver's wake-alarm helper root-owned with its polkit action, so
# the "Sleep/Wake computer" option of the program run from the build can set
# the computer's wake alarm, and says what it installed where, a line each.
# Needs root (sudo is asked without a prompt); without it this says how and
# goes on: the program then explains in its permission window what is
# missing. Installed already, it says nothing.
# The action is the one the build wrote for its install prefix (share/,
# cmake/GwWakeAction.cmake), the very file `cmake --install` writes for that
# prefix, and the helper goes where it names it: the build's one setting
# for the helper's place, GLIMWAVER_WAKE_HELPER, decides both, and the
# program run from the build looks there.
# Usage: scripts/install-wake-helper.sh BUILD_DIR
set -euo pipefail

build=${1:-build}
action="$build/share/polkit-1/actions/io.glimwaver.wakealarm.policy"
actions=/usr/share/polkit-1/actions/io.glimwaver.wakealarm.policy

# The helper's path an action names, as the program hands it to pkexec.
named() {
  sed -n 's|.*<annotate key="org.freedesktop.policykit.exec.path">\(.*\)</annotate>.*|\1|p' "$1" |
    sed 's/&lt;/</g; s/&amp;/\&/g'
}

[ -f "$action" ] || { echo "install-wake-helper: $action is not written (configure $build first)" >&2; exit 0; }
target=$(named "$action")
helper="$build/src/sleepwake/helper/$(basename "$target")"
[ -x "$helper" ] || { echo "install-wake-helper: $helper is not built" >&2; exit 0; }
if cmp -s "$helper" "$target" 2>/dev/null && cmp -s "$action" "$actions" 2>/dev/null; then
  exit 0
fi
# polkit knows one action of this name: one that names another install's
# helper, still there, is that install's, and stays.
if [ -f "$actions" ]; then
  other=$(named "$actions")
  if [ "$other" != "$target" ] && [ -e "$other" ]; then
    echo "GlimWaver: the wake-alarm action in $(dirname "$actions") belongs to the helper $other;" >&2
    echo "  it is left as it is, and the program run from $build cannot wake the computer." >&2
    exit 0
  fi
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
echo "GlimWaver: installed the wake-alarm helper as $target"
if [ -d "$(dirname "$actions")" ]; then
  "${sudo[@]}" install -o root -g root -m 0644 "$action" "$actions"
  echo "GlimWaver: installed its polkit action as $actions"
else
  echo "GlimWaver: polkit's folder $(dirname "$actions") is missing: its action is not installed, and the" >&2
  echo "  program run from $build cannot wake the computer." >&2
fi
