# Sourced by the shell tests of this folder: `fail` ends the test with a message, and `scratch`
# is a temporary folder removed when the test ends, however it ends.
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
