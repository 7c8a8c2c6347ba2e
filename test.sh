#!/usr/bin/env bash
# ./test.sh           install what is missing, build, run every test offscreen; non-zero on any failure.
# ./test.sh --clang   the same with clang, in its own folder build-clang.
set -u
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/setup.sh"
BUILD_DIR="$ROOT/build-test"
CONFIGURE=()
EXTRA=()
if [ "${1:-}" = "--clang" ]; then
  shift
  EXTRA=(clang)
  BUILD_DIR="$ROOT/build-clang"
  CONFIGURE=(-DCMAKE_CXX_COMPILER=clang++)
fi
install_missing "${PACKAGING[@]}" "${EXTRA[@]}"
build "$BUILD_DIR" "${CONFIGURE[@]}"
cd "$BUILD_DIR" || exit 1
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" "$@"
