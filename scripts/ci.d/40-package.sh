#!/usr/bin/env bash
# The Debian package as scripts/package.sh makes it (Release build, stripped, dependencies from
# dpkg-shlibdeps): the stage fails when lintian reports an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/scripts/package.sh"
