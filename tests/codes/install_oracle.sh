#!/usr/bin/env bash
# Installs the csgo-sharecode package that the oracle test compares with into FOLDER (a build
# folder's), from the npm registry; never into the source tree, never shipped. Kept when the
# right version is there already.
set -euo pipefail
folder=$1
version=5.0.0
installed="$folder/node_modules/csgo-sharecode/package.json"
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then exit 0; fi
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
require_tools "$0" 1 npm
mkdir -p "$folder"
npm install --prefix "$folder" --no-audit --no-fund --no-save "csgo-sharecode@$version"
