#!/usr/bin/env bash
# ./run.sh               build and start the loader
# ./run.sh --simulate [PROFILE]   start the loader with a virtual module
# ./run.sh phrasepad [FILE]   build and start the language editor on data/comps.txt (or FILE)
set -u
ROOT=$(cd "$(dirname "$0")" && pwd)
. "$ROOT/scripts/setup.sh"
install_missing
# Only the program that starts, and what it needs.
BUILD_TARGETS=RZ4M
[ "${1:-}" = "phrasepad" ] && BUILD_TARGETS=PhrasePad
build "$ROOT/build" -DRZ4M_TESTS=OFF -DRZ4M_BENCH=OFF
BIN="$ROOT/build/bin"
# The loader reads Functions.csv from the current directory; its car list lives in the data folder.
seed_data() {
  local data="${XDG_DATA_HOME:-$HOME/.local/share}/RZ4M Loader"
  mkdir -p "$data"
  [ -f "$data/CANDATA_FULL.csv" ] || cp "$ROOT/data/CANDATA_FULL.csv" "$data/" 2>/dev/null || true
}
if [ "${1:-}" = "phrasepad" ]; then
  shift
  # The repository's own language file, the one source of comps.txt, unless a file is given.
  [ $# -gt 0 ] || set -- "$ROOT/data/comps.txt"
  exec "$BIN/PhrasePad" "$@"
fi
seed_data
# The loader starts in bin/ (Functions.csv is there), so a profile path given here is made absolute.
args=()
for a in "$@"; do
  if [ -f "$a" ]; then args+=("$(cd "$(dirname "$a")" && pwd)/$(basename "$a")"); else args+=("$a"); fi
done
cd "$BIN" && exec ./RZ4M "${args[@]}"
