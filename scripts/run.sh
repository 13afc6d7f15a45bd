#!/usr/bin/env bash
# Installs what building and running need (and nothing for the tests), builds and starts Orvanta.
# Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build
"$root/scripts/build.sh"
exec "$root/build/app/orvanta" "$@"
