#!/usr/bin/env bash
# Installs what building and running need (and nothing for the tests), builds and starts Orvanta
# (build/app/orvanta). Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build
"$root/scripts/build.sh" default
exec "$root/build/app/orvanta" "$@"
