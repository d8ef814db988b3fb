#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# when any is missing.  Sourced by scripts/run and scripts/test.
Z_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libxlsxwriter-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
  fonts-noto-cjk qt6-translations-l10n xvfb xauth
  openbox x11-utils   # tests: windows framed by a window manager, read with xprop/xwininfo
  librsvg2-bin   # tests: draws a saved SVG as other programs do
  locales
)

z_install_deps() {
  local missing=()
  for p in "${Z_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# The tests run the example reports a second time under a comma-decimal
# locale: generate de_DE.UTF-8 when the system lacks it.
z_ensure_test_locale() {
  if locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then return; fi
  echo "Generating the de_DE.UTF-8 locale"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

z_build() {
  local root="$1"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$root/build" -j"$(nproc)"
}
