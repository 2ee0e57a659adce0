#!/usr/bin/env bash
# Sets up, builds and starts the program. On the first start a demo
# enterprise is created in the home folder (QUAXEL_HOME, default ~/quaxel).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QUAXEL_HOME=${QUAXEL_HOME:-$HOME/quaxel}
exec "${BUILD_DIR:-build}/src/shell/quaxel" "$@"
