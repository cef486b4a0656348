#!/bin/sh
# Runs a command on a private Xvfb screen (see road_display.sh) with Qt drawing on it, and
# ends with the command's exit code; the server is stopped after it.
# Usage: on_display.sh <work folder> <command> [arguments...]
set -eu
work=$1
shift
. "$(dirname "$0")/road_display.sh"
"$@"
