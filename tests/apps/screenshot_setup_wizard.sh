#!/usr/bin/env bash
# Writes a picture of every page of the installer's wizard (and its background window) for an
# installer compiled with the build's runtime from a small script with a licence, information
# before and after, and a password. Nothing is installed or asserted.
#   tests/apps/screenshot_setup_wizard.sh [build-folder] [output.png]
set -euo pipefail
. "$(dirname "$0")/../support/screenshot_env.sh"
build=${1:-build}
out=${2:-$build/screenshots/setup_wizard.png}
gallery=$(screenshot_program "$build" tests/tools/tess-setup-wizard-gallery tess-setup-wizard-gallery)
setupc=$(screenshot_program "$build" tests/tools/tess-setupc tess-setupc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Use these icons as you like.\n' >"$work/licence.txt"
printf 'The collection holds 40 icons.\n' >"$work/before.txt"
printf 'Start the viewer from the menu.\n' >"$work/after.txt"
printf '#!/bin/sh\necho viewer\n' >"$work/Viewer.Exe"
cat >"$work/Setup.ini" <<'SCRIPT'
[Setup]
Bits=32
AppName=Divevaziduze
AppVerName=Divevaziduze 1.0
DefaultDirName={pf}\Divevaziduze
DefaultGroupName=Divevaziduze
AllowNoIcons=1
WindowVisible=1
BackColor=clTeal
WizardImageBackColor=clBlue
LicenseFile=licence.txt
InfoBeforeFile=before.txt
InfoAfterFile=after.txt
Password=secret
[Files]
Source: "Viewer.Exe"; DestDir: "{app}"; Flags: isreadme
[Icons]
Name: "{group}\Divevaziduze"; Filename: "{app}\Viewer.Exe"; WorkingDir: "{app}"
SCRIPT
installer=$("$setupc" program="$(cd "$build/bin" && pwd)" "$work/Setup.ini" | tail -n 1)
mkdir -p "$(dirname "$out")"
run_offscreen "$gallery" "$installer" "$out"
echo "screenshot: $out"
