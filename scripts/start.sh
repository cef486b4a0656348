#!/usr/bin/env bash
# Installs what the build needs, builds the editor and starts it. Only the programs are built:
# the editor (with its plug-in runner and its artwork), the two collection viewer templates and
# the installer runtime it copies; the tests and benchmarks are test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build tessarine tsviewer tsviewer_second setup_runtime_programs
exec ./build/bin/tessarine "$@"
