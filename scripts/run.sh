#!/usr/bin/env bash
# Installs what is missing, builds and starts Orvanta.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "$root/build/app/orvanta"
