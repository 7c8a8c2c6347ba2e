#!/usr/bin/env bash
# ./test.sh   install what is missing, build, run every test offscreen; non-zero on any failure.
set -u
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/setup.sh"
install_missing "${PACKAGING[@]}"
build "$ROOT/build-test"
cd "$ROOT/build-test" || exit 1
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)" "$@"
