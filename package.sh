#!/usr/bin/env bash
# ./package.sh   install what is missing, build the programs (Release) and make the Debian package
#                build-package/rz4m_VERSION_ARCH.deb; install it with: sudo apt install ./build-package/rz4m_*.deb
#                The same package from source: dpkg-buildpackage -us -uc (needs debhelper).
set -u
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/setup.sh"
install_missing "${PACKAGING[@]}"
# Reproducible: the time of the last commit (else of the changelog) stands for every time the
# build would embed, so two builds of one tree give the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(cd "$ROOT" && dpkg-parsechangelog -STimestamp)
fi
export SOURCE_DATE_EPOCH
build "$ROOT/build-package" -DRZ4M_TESTS=OFF -DRZ4M_BENCH=OFF
rm -f "$ROOT"/build-package/rz4m_*.deb
cd "$ROOT/build-package" && cpack -G DEB || exit 1
deb=$(ls "$ROOT"/build-package/rz4m_*.deb)
echo "$deb"
# Errors from lintian fail the package; its warnings and notes are printed.
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || { echo "lintian found errors in $deb" >&2; exit 1; }
fi
