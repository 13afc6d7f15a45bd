#!/usr/bin/env bash
# Configures and builds one tree of CMakePresets.json: by default the program alone in build/
# (no tests, no asset generators), which scripts/run.sh starts. Targets, when named, are built
# instead of the preset's own.
# Usage: scripts/build.sh [PRESET [TARGET...]]    e.g. scripts/build.sh tests orvanta_e2e_test
set -euo pipefail
source "$(dirname "$0")/common.sh"
buildPreset "${1:-default}" "${@:2}"
