#!/usr/bin/env bash
# Installs the Debian packages GlimWaver needs to build, run and test, but only
# those that are missing, so a second run costs a dpkg query and nothing more.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The accessibility tests turn Qt's accessibility on offscreen, as a screen
  # reader's bridge does, through Qt's platform accessibility (private).
  qt6-base-private-dev
  # Qt's decoders beyond its own JPEG, PNG, BMP and GIF: TIFF pictures, which
  # the README promises, are read through this one.
  qt6-image-formats-plugins
  # The ticker draws straight into its X window through xcb (qt6-base-dev
  # pulls it in through libx11-dev already; named for the build's own use).
  libxcb1-dev
  # The X suite's mouse: presses, moves and releases through XTest.
  libxcb-xtest0-dev
  # A held key's repeats sent as presses alone (the X keyboard extension).
  libxcb-xkb-dev
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  libsndfile1-dev libsamplerate0-dev libsdl2-dev libpulse-dev
  libcurl4-openssl-dev libssl-dev libzip-dev
  xvfb xauth
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # The SoundFont the program prefers: the level tests render with it as
  # well as with TimGM6mb (they skip it where it is missing), and the
  # benchmarks measure with it.
  fluid-soundfont-gm
  pulseaudio
  # The live-cost benchmark turns the first start's question down with a key
  # press sent to the program's window.
  xdotool
  # The X suite checks where the windows open under a window manager that
  # frames them, too, and how dialogs stack under GNOME's (mutter on X11, on
  # a session bus of the suite's own: dbus-daemon, below).
  openbox
  mutter
  # The X suite's held keys with a screen reader's bus listening: the
  # accessibility bus launcher and its registry.
  at-spi2-core
  # The computer's sleep and wake-up: pkexec runs our wake-alarm helper under
  # polkit; the tests drive a stand-in logind on a private bus.
  pkexec polkitd python3-dbusmock dbus-daemon
  # Build speed: a compiler cache and the faster linker (both optional to the
  # build itself, which falls back to plain g++ and ld without them).
  ccache lld
  # The check that no two files of a unity batch share a file-local name.
  universal-ctags
  # The install test: the desktop entry checked as desktops read it, and the
  # program started from it and handed a mood file as GNOME's launcher does
  # (gio); `cmake --install` updates the desktop's file types with both.
  desktop-file-utils libglib2.0-bin shared-mime-info
  # The help pages are made from the user guide at build time, by Debian's
  # Python-Markdown (with its attr_list and toc extensions for the anchors).
  python3-markdown
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
