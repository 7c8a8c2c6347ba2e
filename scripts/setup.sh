#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing, then configure and build.
# qt6-translations-l10n: Qt's own dialogs in the loader's languages (the package recommends it).
PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          libhidapi-dev libudev-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev qt6-translations-l10n
          libqt6sql6-sqlite poppler-utils)
# Building the .deb (dpkg-shlibdeps), checking the desktop files and the package: test.sh and package.sh.
PACKAGING=(dpkg-dev desktop-file-utils appstream lintian)

install_missing() { # install_missing [MORE PACKAGES...]
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null || {
    echo "apt-get failed" >&2; exit 1; }
}

build() { # build DIR [cmake options...]; BUILD_TARGETS="A B" builds only those
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null || exit 1
  local targets=()
  [ -n "${BUILD_TARGETS:-}" ] && targets=(--target $BUILD_TARGETS)
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" || exit 1
}
