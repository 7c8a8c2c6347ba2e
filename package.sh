#!/usr/bin/env bash
# ./package.sh   install what is missing, build the programs (Release) and make the Debian package
#                build-package/rz4m_VERSION_ARCH.deb; install it with: sudo apt install ./build-package/rz4m_*.deb
set -u
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/setup.sh"
install_missing "${PACKAGING[@]}"
build "$ROOT/build-package" -DRZ4M_TESTS=OFF -DRZ4M_BENCH=OFF
cd "$ROOT/build-package" && cpack -G DEB || exit 1
ls "$ROOT"/build-package/rz4m_*.deb
