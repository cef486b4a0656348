#!/usr/bin/env bash
# Installs what the build needs, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
exec ./build/bin/tessarine "$@"
